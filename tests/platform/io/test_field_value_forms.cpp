// One table of value forms, read both ways a field value is read: from a scene file as the
// scene loads, and into a live scene as a scenario's `set` does. The two must agree on every
// form, accepted or refused.

#include <gtest/gtest.h>

#include "LoaderFixture.h"

#include "platform/core/Asset.h"
#include "platform/core/TypeInfo.h"
#include "platform/io/FieldReader.h"
#include "platform/io/LiveSceneResolver.h"
#include "platform/io/YamlReader.h"

namespace sf::test {
namespace {

using FieldValueForms = GameFolder;

std::string number(double d) {
  std::ostringstream out;
  // The stream's default of six significant digits hides the noise of a float widened to double:
  // 0.1f prints as 0.1.
  out << d + 0.0;  // -0 reads as 0
  return out.str();
}

/// A value as this test compares it: numbers, vectors, references by what they name.
std::string show(const FieldValue& value) {
  // std::visit needs an overload for each alternative of the variant, so a new kind of value must
  // get one here. Events and object maps show just their size, and no case below reads one.
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return number(d); }
    // The quotes tell a text from a number: the label 5 shows with quotes, a count of 5 would show
    // without.
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const Vec2& v) const {
      return "[" + number(v.x) + ", " + number(v.y) + "]";
    }
    std::string operator()(const Vec3& v) const {
      return "[" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + "]";
    }
    std::string operator()(const Quat& q) const {
      // Going through a quaternion and back leaves small errors, so the angles are rounded to
      // whole degrees: 89.99998 shows as 90. Cases for turn therefore need whole angles.
      const Vec3 e = math::toEuler(q);
      return "euler [" + number(std::round(e.x)) + ", " + number(std::round(e.y)) + ", " +
             number(std::round(e.z)) + "]";
    }
    std::string operator()(const LayerMask& m) const { return "mask " + std::to_string(m.bits); }
    std::string operator()(const SlotId& id) const {
      // An id that resolves to nothing shows as null, the same text as an empty value.
      Referenceable* r = HandleRegistry::resolve(id);
      if (!r) return "null";
      if (auto* o = dynamic_cast<SceneObject*>(r)) return o->path();
      // The type is part of the text because a path alone could not tell an object from a
      // component on it: panel and other both aim at Canvas/YouWon.
      if (auto* c = dynamic_cast<Component*>(r))
        return c->type().name + "@" + c->sceneObject().path();
      if (auto* a = dynamic_cast<Asset*>(r)) return "asset " + a->name();
      return "?";
    }
    std::string operator()(const FieldList& list) const {
      std::string s = "[";
      // Elements go through this same visitor, so a list of references shows paths, with null kept
      // in its place.
      for (std::size_t i = 0; i < list.size(); ++i)
        s += (i ? ", " : "") + std::visit(*this, list[i].v);
      return s + "]";
    }
    std::string operator()(const EventValue& e) const {
      return std::to_string(e.size()) + " listeners";
    }
    std::string operator()(const ObjectMapValue& m) const {
      return std::to_string(m.size()) + " entries";
    }
  };
  return std::visit(Visitor{}, value.v);
}

/// Scene `s`: Canvas/YouWon carrying a Target, Player carrying a Gadget with `line` (a field
/// and its value, or nothing), and the template Bullet.
std::string scene(const std::string& line) {
  // The line is indented to sit beside type, inside the Gadget; when it is empty the Gadget states
  // no fields at all. Canvas itself carries no Target, which the case "other: Canvas" relies on.
  return "scene: s\n"
         "objects:\n"
         "  - name: Canvas\n"
         "    children:\n"
         "      - name: YouWon\n"
         "        components: [{type: Target}]\n"
         "  - name: Player\n"
         "    children: [{name: Arm, children: [{name: Hand}]}]\n"
         "    components:\n"
         "      - type: Gadget\n" +
         (line.empty() ? std::string() : "        " + line + "\n") +
         "templates:\n"
         "  - name: Bullet\n";
}

// At most one of the two is filled: value after a successful reading, error after a refusal.
struct Outcome {
  std::string value;  // what the field holds afterwards, or empty on an error
  std::string error;  // the first error's message
};

TEST_F(FieldValueForms, SceneFilesAndTheLiveSceneReadEveryFormAlike) {
  struct Case {
    const char* field;
    const char* text;
    const char* expected;  // the field's value, or "error: " and a part of the message
  };
  // mode holds a choice as a number counted from 0, so OnlyFree shows as 2. A mask has one bit per
  // layer: layers 0 and 8 give 1 + 256 = 257. The value 1e39 fits a double but not a float, whose
  // limit is about 3.4e38. null may stand in a list of references but not in a list of numbers.
  const Case cases[] = {
      {"flag", "true", "true"},
      {"flag", "\"true\"", "error: expected true or false"},
      {"count", "-7", "-7"},
      {"count", "1.5", "error: expected a whole number"},
      {"count", "4294967296", "error: out of range"},
      {"speed", "2.5", "2.5"},
      {"speed", "3", "3"},
      {"speed", "1e39", "error: too large for a float field"},
      {"speed", "fast", "error: expected a number"},
      {"label", "\"No\"", "\"No\""},
      {"label", "5", "\"5\""},
      {"label", "[a]", "error: expected a text"},
      {"offset", "[1, -1]", "[1, -1]"},
      {"offset", "[1, 2, 3]", "error: expected [x, y] (2 numbers)"},
      {"point", "[1, 2, 3]", "[1, 2, 3]"},
      {"point", "[1, 2, 1e39]", "error: too large for a vector"},
      {"turn", "[0, 90, 0]", "euler [0, 90, 0]"},
      {"mode", "OnlyFree", "2"},
      {"mode", "OnlyFre", "error: unknown choice 'OnlyFre'"},
      {"mode", "1", "error: expected a choice name"},
      {"mask", "[0, 8]", "mask 257"},
      {"mask", "all", "mask 4294967295"},
      {"mask", "[32]", "error: out of range"},
      {"panel", "Canvas/YouWon", "Canvas/YouWon"},
      {"panel", "5", "error: expected a scene object path"},
      {"panel", "Canvas/Nowhere", "error: "},
      {"other", "Canvas/YouWon", "Target@Canvas/YouWon"},
      {"other", "{object: Canvas/YouWon, component: Target}", "Target@Canvas/YouWon"},
      {"other", "Canvas", "error: 'Canvas' has no Target component"},
      {"other", "{object: Canvas/YouWon, component: Gadget}", "error: 'Gadget' is not a Target"},
      {"spawnTemplate", "Bullet", "Bullet"},
      {"clip", "pickup", "asset pickup"},
      {"clip", "pikcup", "error: unknown clip asset 'pikcup' (did you mean 'pickup'?)"},
      {"panels", "[Canvas, null, Canvas/YouWon]", "[Canvas, null, Canvas/YouWon]"},
      {"panels", "Canvas", "error: expected a list of"},
      {"weights", "[0.5, 1]", "[0.5, 1]"},
      {"weights", "[0.5, null]", "error: found null"},
  };

  // Read from the scene file, as the scene loads.
  auto fromFile = [&](const Case& c) {
    // Each case overwrites the same file and loads it into a runtime of its own, so no value
    // carries over from the case before.
    write("scenes/s.yaml", scene(std::string(c.field) + ": " + c.text));
    Outcome out;
    const std::string errors = errorsOf("s");
    // A file with errors starts no scene, so there would be no Gadget to read from.
    if (!errors.empty()) {
      out.error = errors;
      return out;
    }
    Runtime rt;
    if (Scene* s = start(rt, "s")) {
      Gadget* g = s->find("Player")->getComponent<Gadget>();
      out.value = show(g->type().findField(c.field)->get(*g));
    }
    return out;
  };
  // Read into the live scene, as a scenario's `set` does.
  write("scenes/s.yaml", scene(""));
  // One scene serves all the cases. It is loaded before fromFile starts to rewrite s.yaml, and
  // each case reads back just the field it has set.
  Runtime rt;
  Scene* live = start(rt, "s");
  ASSERT_TRUE(live);
  SceneObject* player = live->find("Player");
  Gadget* gadget = player->getComponent<Gadget>();
  auto intoLiveScene = [&](const Case& c) {
    Diagnostics diags;
    // As the value of a one-key document the text passes through the YAML parser just as in a
    // scene file, which keeps true and "true" apart.
    YamlDocument doc = YamlDocument::fromText(std::string("v: ") + c.text, "v.yaml", diags);
    const FieldInfo& field = *gadget->type().findField(c.field);
    LiveSceneResolver resolver(rt, player);
    auto v = FieldReader(resolver, fixtureTypes(), diags).read(field, doc.root().get("v"), {});
    Outcome out;
    // Both a value that cannot be read and one that set turns down count as refused. The field is
    // not shown then, since it may still hold the value of an earlier case.
    if (!v || !field.set(*gadget, *v)) {
      out.error = diags.format();
      return out;
    }
    out.value = show(field.get(*gadget));
    return out;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + ": " + c.text);
    const std::string expected = c.expected;
    // Tests for the prefix, whose seven characters substr(7) cuts off below. Where no words follow
    // it, as for Canvas/Nowhere, just the refusal itself is checked.
    const bool refused = expected.rfind("error: ", 0) == 0;
    for (const Outcome& got : {fromFile(c), intoLiveScene(c)}) {
      if (refused) {
        EXPECT_TRUE(got.value.empty()) << got.value;
        EXPECT_NE(got.error.find(expected.substr(7)), std::string::npos) << got.error;
      } else {
        EXPECT_EQ(got.value, expected) << got.error;
      }
    }
  }
}

}  // namespace
}  // namespace sf::test
