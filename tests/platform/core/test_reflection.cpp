/*
 * Checks how component classes are described and used by name: fields are read and written as
 * FieldValue, operations are called from text, and events run their listeners. Gadget, Listening
 * and Growing each register members in describe(), and the tests look those names up through the
 * TypeInfo or let the runtime do so. The components record what ran, so a test can compare both
 * the order of calls and the number of logged errors. Tests that need live objects start a scene
 * in a CoreFixture and advance it by frames, which is also what completes a destruction or a timed
 * wait. Static state such as Gadget::shared outlives a test and has to be put back by hand.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

using namespace sf;
using namespace sf::test;

namespace {

// The order matters: a choice is stored by its number, so 2 means OnlyFree, and choiceNames must
// list the names in the same order as the enumerators.
enum class Mode { FreeWithStrafe, OnlyStrafe, OnlyFree };
std::vector<std::string> choiceNames(Mode) { return {"FreeWithStrafe", "OnlyStrafe", "OnlyFree"}; }

// Carries fields of many kinds, so that one class can exercise the descriptions, the round trips
// and the calls by name. The calls list is left out of describe() and only records which
// operations ran.
class Gadget : public Behaviour {
  SF_COMPONENT(Gadget, Behaviour)
 public:
  bool flag = true;
  int count = 3;
  float speed = 1.5f;
  std::string label = "x";
  Vec2 offset{1, 2};
  Vec3 point{1, 2, 3};
  Quat turn = math::euler({0, 90, 0});
  Mode mode = Mode::OnlyStrafe;
  LayerMask mask = LayerMask::of(8);
  Ref<SceneObject> panel;
  Ref<Gadget> other;
  std::vector<Ref<SceneObject>> panels;
  std::vector<float> weights;
  Event onPress;
  std::map<std::string, Ref<SceneObject>> bones;
  // One value shared by all Gadgets, registered with classWide rather than field; writing it
  // through one instance changes it for every other.
  static inline int shared = 0;
  std::vector<std::string> calls;

  void Open() { calls.push_back("Open"); }
  void Load(const std::string& name) { calls.push_back("Load " + name); }
  // Records itself first and then uses panel. While panel is unset the dereference throws, so the
  // call appears in the list even though it fails.
  void Broken() {
    calls.push_back("Broken");
    panel->setActive(true);
  }

  // The strings are the names that lookups, listeners and calls use. A member renamed in C++ keeps
  // working as long as its string stays.
  static void describe(TypeBuilder<Gadget>& t) {
    t.field("flag", &Gadget::flag);
    t.field("count", &Gadget::count);
    t.field("speed", &Gadget::speed);
    t.field("label", &Gadget::label);
    t.field("offset", &Gadget::offset);
    t.field("point", &Gadget::point);
    t.field("turn", &Gadget::turn);
    t.field("mode", &Gadget::mode);
    t.field("mask", &Gadget::mask);
    t.field("panel", &Gadget::panel);
    t.field("other", &Gadget::other);
    t.field("panels", &Gadget::panels);
    t.field("weights", &Gadget::weights);
    t.field("onPress", &Gadget::onPress);
    t.field("bones", &Gadget::bones);
    t.classWide("shared", &Gadget::shared);
    t.op("Open", &Gadget::Open);
    t.op("Load", &Gadget::Load);
    t.op("Broken", &Gadget::Broken);
  }
};
SF_DEFINE_COMPONENT(Gadget)

}  // namespace

TEST(Reflection, DescribesBaseFieldsOperationsAndKinds) {
  const TypeInfo& t = Gadget::staticType();
  EXPECT_EQ(t.base, &Behaviour::staticType());
  EXPECT_TRUE(t.isA(Behaviour::staticType()));
  ASSERT_NE(t.findField("enabled"), nullptr);  // from the base
  // Fields of the base come before the class's own.
  EXPECT_EQ(t.allFields().front()->name, "enabled");
  struct Case {
    const char* field;
    FieldKind kind;
    const char* typeName;
  };
  // A component reference reports the name of its target type, a list names its element type, and
  // a choice spells out its options in enumerator order.
  for (Case c :
       {Case{"flag", FieldKind::Bool, "bool"}, Case{"count", FieldKind::Int, "int"},
        Case{"speed", FieldKind::Float, "float"}, Case{"turn", FieldKind::Rotation, "rotation"},
        Case{"mode", FieldKind::Choice, "choice (FreeWithStrafe | OnlyStrafe | OnlyFree)"},
        Case{"mask", FieldKind::LayerMask, "layer mask"},
        Case{"panel", FieldKind::Object, "scene object"},
        Case{"other", FieldKind::Component, "Gadget"},
        Case{"panels", FieldKind::List, "list of scene object"},
        Case{"onPress", FieldKind::Event, "event"}}) {
    const FieldInfo* f = t.findField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->kind, c.kind) << c.field;
    EXPECT_EQ(f->typeName(), c.typeName) << c.field;
  }
  // A class-wide field is found by the same lookup as the others and differs by its flag.
  EXPECT_TRUE(t.findField("shared")->classWide);
  EXPECT_TRUE(t.findOperation("Load")->takesText);
  EXPECT_FALSE(t.findOperation("Open")->takesText);
}

TEST(Reflection, EveryFieldKindRoundTrips) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.createObject("A").addComponent<Gadget>();
    s.createObject("B").addComponent<Gadget>();
  });
  Scene& s = f.start("s");
  Gadget& a = *s.findPath("A")->getComponent<Gadget>();
  Gadget& b = *s.findPath("B")->getComponent<Gadget>();
  const TypeInfo& t = a.type();
  // Each value is in the form the field exchanges: whole numbers and choices as 64-bit integers,
  // floats as doubles, and references as slot ids instead of pointers. "enabled" comes from the
  // base class and "shared" is static, yet both go through the same set and get.
  std::vector<std::pair<const char*, FieldValue>> values = {
      {"enabled", FieldValue{false}},
      {"flag", FieldValue{false}},
      {"count", FieldValue{std::int64_t{-7}}},
      {"speed", FieldValue{2.25}},
      {"label", FieldValue{std::string("hello")}},
      {"offset", FieldValue{Vec2{3, 4}}},
      {"point", FieldValue{Vec3{5, 6, 7}}},
      {"turn", FieldValue{math::euler({10, 20, 30})}},
      {"mode", FieldValue{std::int64_t{2}}},
      {"mask", FieldValue{LayerMask{0x101}}},
      {"panel", FieldValue{s.findPath("B")->slotId()}},
      {"other", FieldValue{b.slotId()}},
      {"panels", FieldValue{FieldList{FieldValue{s.findPath("A")->slotId()},
                                      FieldValue{s.findPath("B")->slotId()}}}},
      {"weights", FieldValue{FieldList{FieldValue{0.5}, FieldValue{1.0}}}},
      {"onPress", FieldValue{EventValue{ListenerValue{s.findPath("B")->slotId(), nullptr, "Load",
                                                      std::string("x")}}}},
      {"bones", FieldValue{ObjectMapValue{{"RightHand", s.findPath("B")->slotId()}}}},
      {"shared", FieldValue{std::int64_t{9}}},
  };
  for (auto& [name, value] : values) {
    const FieldInfo* fi = t.findField(name);
    ASSERT_NE(fi, nullptr) << name;
    ASSERT_TRUE(fi->set(a, value)) << name;
    FieldValue back = fi->get(a);
    // Only the kind of value held is compared here, not its contents; the checks after the loop
    // look at the members themselves for a selection of fields.
    EXPECT_EQ(back.v.index(), value.v.index()) << name;
  }
  EXPECT_FALSE(a.enabled());
  EXPECT_EQ(a.count, -7);
  EXPECT_EQ(a.mode, Mode::OnlyFree);
  EXPECT_EQ(a.panel.get(), s.findPath("B"));
  EXPECT_EQ(a.other.get(), &b);
  EXPECT_EQ(a.panels.size(), 2u);
  EXPECT_EQ(a.bones["RightHand"].get(), s.findPath("B"));
  EXPECT_EQ(Gadget::shared, 9);
  // Rotations are compared by the angle between them, since rounding makes an exact match of the
  // components unreliable.
  EXPECT_NEAR(math::angle(a.turn, math::euler({10, 20, 30})), 0, 1e-3);
  // Choices also read by name; wrong forms are refused and change nothing.
  EXPECT_TRUE(t.findField("mode")->set(a, FieldValue{std::string("FreeWithStrafe")}));
  EXPECT_EQ(a.mode, Mode::FreeWithStrafe);
  // Names must match an option, and an integer field takes neither the text "3" nor 2.5, so
  // nothing is silently converted or rounded.
  EXPECT_FALSE(t.findField("mode")->set(a, FieldValue{std::string("Sideways")}));
  EXPECT_FALSE(t.findField("count")->set(a, FieldValue{std::string("3")}));
  EXPECT_FALSE(t.findField("count")->set(a, FieldValue{2.5}));
  EXPECT_FALSE(t.findField("other")->set(
      a, FieldValue{s.findPath("A")->slotId()}));  // an object, not a Gadget
  // Still -7 from the loop above, so the two refused writes left it alone.
  EXPECT_EQ(a.count, -7);
  // The member is static and would carry the 9 into later tests in this process.
  Gadget::shared = 0;
}

TEST(Reflection, CallsByNameAnswerWithAStatus) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("A").addComponent<Gadget>(); });
  Scene& s = f.start("s");
  Gadget& g = *s.findPath("A")->getComponent<Gadget>();
  // std::nullopt means no argument was given, which differs from an empty text. An operation that
  // takes text insists on one, and an operation without a parameter refuses one.
  EXPECT_EQ(f.rt.callOperation(g, "Open", std::nullopt), CallStatus::Ok);
  EXPECT_EQ(f.rt.callOperation(g, "Load", std::string_view("level3")), CallStatus::Ok);
  EXPECT_EQ(f.rt.callOperation(g, "Load", std::nullopt), CallStatus::NeedsArgument);
  EXPECT_EQ(f.rt.callOperation(g, "Open", std::string_view("x")), CallStatus::TakesNoArgument);
  EXPECT_EQ(f.rt.callOperation(g, "Close", std::nullopt), CallStatus::UnknownOperation);
  EXPECT_EQ(f.rt.callOperation(g, "Broken", std::nullopt), CallStatus::Failed);
  // The three refused calls never reached the object. Broken is listed because it records itself
  // before it throws.
  EXPECT_EQ(g.calls, (std::vector<std::string>{"Open", "Load level3", "Broken"}));
  // Just one of the six calls logs an error; a refusal is told by its status, and the caller
  // decides what to do with it.
  EXPECT_EQ(f.errors().size(), 1u);
}

TEST(Reflection, EventRunsEveryListenerAndLogsBrokenOnes) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.createObject("A").addComponent<Gadget>();
    s.createObject("Gone");
  });
  Scene& s = f.start("s");
  Gadget& g = *s.findPath("A")->getComponent<Gadget>();
  // Of the five listeners the three in the middle are bad in different ways. The last one is good,
  // to show that a failure does not end the invoke.
  Event e;
  e.add(s.findPath("A"), "Open");
  e.add(s.findPath("Gone"), "Open");  // target destroyed below
  e.add(s.findPath("A"), "Missing");  // no such operation
  e.add(s.findPath("A"), "Broken");   // fails inside
  e.add(s.findPath("A"), "Load", std::string("level2"));
  s.destroy(*s.findPath("Gone"));
  // Destruction takes effect at the end of a frame; without this step the target would still be
  // alive during the invoke.
  f.frames(1);
  e.invoke(f.rt, "Button");
  EXPECT_EQ(g.calls, (std::vector<std::string>{"Open", "Broken", "Load level2"}));
  // One error for each bad listener: the destroyed target, the unknown operation and the one that
  // throws.
  EXPECT_EQ(f.errors().size(), 3u);
}

TEST(Reflection, RegistryCreatesByName) {
  TypeRegistry reg;
  registerCoreTypes(reg);
  reg.add<Gadget>();
  // Adding the type a second time on purpose: the list below must still hold it once.
  reg.add<Gadget>();
  // The names come back in alphabetical order. Behaviour and Component are there because of
  // registerCoreTypes; adding Gadget alone does not bring in its bases.
  EXPECT_EQ(reg.names(), (std::vector<std::string>{"Behaviour", "Component", "Gadget"}));
  ASSERT_NE(reg.find("Gadget"), nullptr);
  EXPECT_NE(reg.find("Gadget")->create(), nullptr);
  // An abstract type can be found but not created, so create() gives null and callers must check
  // for it.
  EXPECT_EQ(reg.find("Behaviour")->create(), nullptr);  // abstract base
  EXPECT_EQ(reg.find("Gizmo"), nullptr);
}

TEST(Reflection, RegistryListsATypeOnceWhicheverWayItWasAdded) {
  // By its class (described on first use) and by its description, in either order.
  TypeRegistry classFirst;
  classFirst.add<Gadget>();
  classFirst.add(Gadget::staticType());
  TypeRegistry descriptionFirst;
  descriptionFirst.add(Gadget::staticType());
  descriptionFirst.add<Gadget>();
  for (const TypeRegistry* reg : {&classFirst, &descriptionFirst}) {
    EXPECT_EQ(reg->names(), (std::vector<std::string>{"Gadget"}));
    // The registry hands out the class's own static description, not a copy, so types can be
    // compared by address.
    EXPECT_EQ(reg->find("Gadget"), &Gadget::staticType());
  }
}

namespace {

/// Listens to object events and runs sequences started by name.
class Listening : public Behaviour {
  SF_COMPONENT(Listening, Behaviour)
 public:
  std::vector<std::string> heard;
  // The object may be null, when the event carries none or the operation is called by name, so it
  // is checked before use.
  void Gone(SceneObject* o) { heard.push_back("Gone " + (o ? o->name() : std::string("none"))); }
  void Ping() { heard.push_back("Ping"); }
  // Being a coroutine, it runs up to the wait as soon as it is started and resumes in a later
  // frame.
  Sequence Blink() {
    heard.push_back("Blink on");
    co_await waitSeconds(0.1);
    heard.push_back("Blink off");
  }
  Sequence Hold(float seconds) {
    // std::to_string always writes six decimals, so 0.2 becomes "0.200000" and is cut to "0.20".
    heard.push_back("Hold " + std::to_string(seconds).substr(0, 4));
    co_await waitSeconds(seconds);
    heard.push_back("Held");
  }
  // Needs an object and a point, which a listener's text cannot supply. It is therefore registered
  // by name only, and starting it by name gives an error that says so.
  Sequence Aimed(SceneObject*, Vec3) { co_return; }
  static void describe(TypeBuilder<Listening>& t) {
    t.op("Gone", &Listening::Gone);
    t.op("Ping", &Listening::Ping);
    t.sequence("Blink", &Listening::Blink);
    t.sequence("Hold", &Listening::Hold);
    t.codeSequence("Aimed");
  }
};
SF_DEFINE_COMPONENT(Listening)

}  // namespace

TEST(Reflection, ObjectEventsHandTheirObjectToListenersThatTakeOne) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.createObject("L").addComponent<Listening>();
    s.createObject("Gun");
  });
  Scene& s = f.start("s");
  Listening& l = *s.findPath("L")->getComponent<Listening>();
  Event e;
  e.add(s.findPath("L"), "Gone");
  e.add(s.findPath("L"), "Ping");
  // The same two listeners serve both kinds of operation: Gone receives the object, while Ping,
  // which has no parameter, runs without it.
  e.invoke(f.rt, "gun", s.findPath("Gun"));
  e.invoke(f.rt, "gun");  // a plain invoke hands over no object
  EXPECT_EQ(l.heard, (std::vector<std::string>{"Gone Gun", "Ping", "Gone none", "Ping"}));
  // Called by name, the object operation receives none.
  EXPECT_EQ(f.rt.callOperation(l, "Gone", std::nullopt), CallStatus::Ok);
  EXPECT_EQ(l.heard.back(), "Gone none");
  EXPECT_TRUE(f.errors().empty());
}

namespace {
/// A listener that adds another listener to the event it hears.
class Growing : public Behaviour {
  SF_COMPONENT(Growing, Behaviour)
 public:
  // Not owned: it points at an Event local to the test, which must set it before the first call.
  Event* event = nullptr;
  int calls = 0;
  void Grow() {
    ++calls;
    // Adding eight at once makes it likely that the list has to move its storage while the invoke
    // is still going through it.
    for (int i = 0; i < 8; ++i) event->add(&sceneObject(), "Grow");
  }
  static void describe(TypeBuilder<Growing>& t) { t.op("Grow", &Growing::Grow); }
};
SF_DEFINE_COMPONENT(Growing)
}  // namespace

TEST(Reflection, ListenersAddedDuringAnInvokeRunFromTheNextOne) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("G").addComponent<Growing>(); });
  Scene& s = f.start("s");
  Growing& g = *s.findPath("G")->getComponent<Growing>();
  Event e;
  g.event = &e;
  e.add(s.findPath("G"), "Grow");
  e.invoke(f.rt, "grow");
  EXPECT_EQ(g.calls, 1);
  // The first listener plus the eight it added; none of the eight ran yet, as the count of one
  // call shows.
  EXPECT_EQ(e.listeners.size(), 9u);
  e.invoke(f.rt, "grow");
  // The second invoke runs the nine listeners present at its start, so 1 + 9 = 10, although each
  // of them adds eight more.
  EXPECT_EQ(g.calls, 10);
}

TEST(Reflection, ListenersStartSequencesByName) {
  CoreFixture f;
  // A fixed 50 frames per second makes each frame 0.02 s, so the 12 frames below cover 0.24 s,
  // enough for both the 0.1 s and the 0.2 s wait.
  f.rt.fixFrameRate(50);
  f.addScene("s", [](Scene& s) { s.createObject("L").addComponent<Listening>(); });
  Scene& s = f.start("s");
  Listening& l = *s.findPath("L")->getComponent<Listening>();
  Event e;
  e.add(s.findPath("L"), "Blink");
  e.add(s.findPath("L"), "Hold", std::string("0.2"));
  e.add(s.findPath("L"), "Hold", std::string("soon"));  // not a number: an error, nothing runs
  e.add(s.findPath("L"), "Aimed");                      // needs the code's arguments: an error
  e.invoke(f.rt, "button");
  // No frame has passed yet: starting a sequence runs its first part inside the invoke.
  EXPECT_EQ(l.heard, (std::vector<std::string>{"Blink on", "Hold 0.20"}));
  f.frames(12);
  EXPECT_EQ(l.heard, (std::vector<std::string>{"Blink on", "Hold 0.20", "Blink off", "Held"}));
  ASSERT_EQ(f.errors().size(), 2u);
  // The errors come in the order of the listeners, the unreadable number before the sequence that
  // needs arguments.
  EXPECT_NE(f.errors()[0].find("takes a number, found 'soon'"), std::string::npos);
  EXPECT_NE(f.errors()[1].find("started by the code"), std::string::npos);
}

TEST(Reflection, RandomPointsInsideTheUnitSphereAreSeededAndInside) {
  // Two generators with one seed, drawn in step, must give equal points all the way.
  Random a(7), b(7);
  Vec3 sum{0.0f};
  // Each coordinate of a uniform point in the unit ball has a spread of about 0.45. Over 2000
  // points the mean strays by only about 0.01 per axis, so the limit of 0.05 below leaves ample
  // room.
  for (int i = 0; i < 2000; ++i) {
    Vec3 p = a.insideUnitSphere();
    ASSERT_EQ(p, b.insideUnitSphere());
    ASSERT_LT(glm::length(p), 1.0f);
    sum += p;
  }
  // Uniform: the mean is near the centre.
  EXPECT_LT(glm::length(sum / 2000.0f), 0.05f);
}
