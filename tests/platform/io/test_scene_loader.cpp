/*
 * Writes small YAML game folders to disk, opens them with the loader and compares what comes back,
 * either the full error report or the live scene objects. The fixture tests share one flow:
 * `write` puts a file into the game folder, then `errorsOf` gives the report as text, or `start`
 * brings the scene up in a `Runtime` so that its components can be read. Reports are compared as
 * exact strings, so wording, line, column and order of messages are all part of the contract. The
 * later tests open or check builds directly and collect messages in a `Diagnostics` that the test
 * owns.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include "LoaderFixture.h"

#include "platform/core/BuildSettings.h"

namespace sf::test {
namespace {

using SceneFiles = GameFolder;

/// Scene `s` with objects Canvas/YouWon and A, template Bullet; `snippet` holds extra lines
/// of A's Gadget component (from line 9, indented by 8).
std::string gadgetScene(const std::string& snippet) {
  // The columns in the expected reports follow from this layout. A snippet key starts at column 9,
  // so the value in `panel: 5` sits at 9 + 7 = 16, reported as 9:16. The snippet must end in a
  // newline, or `templates:` would run on from its last line. Adding a line above the snippet
  // shifts the line number in the reports that use this helper.
  return "scene: s\n"
         "objects:\n"
         "  - name: Canvas\n"
         "    children:\n"
         "      - name: YouWon\n"
         "  - name: A\n"
         "    components:\n"
         "      - type: Gadget\n" +
         snippet +
         "templates:\n"
         "  - name: Bullet\n";
}

// One fault per row in most cases, compared with the complete report, so an extra follow-on
// message fails the test just as a missing one does.
TEST_F(SceneFiles, EachFaultIsReportedWhereItIsWithWhatWasExpected) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // the whole report, file names relative to the game folder
  };
  // Positions count from 1 and point at the culprit: an unknown key is reported at the key (`sped`
  // at 9:9), a bad value at the value (`panel: 5` at 9:16), and a bad list entry at the entry (the
  // 32 in `[0, 32]` at 9:19). Input that ends too early is reported at its end: `[[[` gives 1:4,
  // one past the third bracket. The "did you mean" part appears where a similar name exists and is
  // absent otherwise, as for `Canvas` used as a child path of the childless A.
  const Case cases[] = {
      {"unknown type", "scene: s\nobjects:\n  - name: A\n    components:\n      - type: Gadgte\n",
       "scenes/s.yaml:5:15: object 'A', field 'type': unknown component type 'Gadgte' (did you "
       "mean 'Gadget'?)\n"},
      {"abstract type",
       "scene: s\nobjects:\n  - name: A\n    components:\n      - type: Behaviour\n",
       "scenes/s.yaml:5:15: object 'A', field 'type': 'Behaviour' is a base type of other "
       "components and cannot be "
       "placed itself\n"},
      {"unknown field", gadgetScene("        sped: 2\n"),
       "scenes/s.yaml:9:9: object 'A', field 'Gadget.sped': unknown field 'sped' of Gadget (did "
       "you mean 'speed'?)\n"},
      {"wrong value form", gadgetScene("        panel: 5\n"),
       "scenes/s.yaml:9:16: object 'A', field 'Gadget.panel': expected a scene object path, found "
       "the number 5\n"},
      {"vector of the wrong size", gadgetScene("        point: [1, 2]\n"),
       "scenes/s.yaml:9:16: object 'A', field 'Gadget.point': expected [x, y, z] (3 numbers), "
       "found a list of 2\n"},
      {"unknown path", gadgetScene("        panel: Canvas/YouWn\n"),
       "scenes/s.yaml:9:16: object 'A', field 'Gadget.panel': unknown object path 'Canvas/YouWn': "
       "'Canvas' has no "
       "child 'YouWn' (did you mean 'YouWon'?)\n"},
      {"unknown root", gadgetScene("        panel: Canvs/YouWon\n"),
       "scenes/s.yaml:9:16: object 'A', field 'Gadget.panel': unknown object path 'Canvs/YouWon': "
       "no root object is "
       "called 'Canvs' (did you mean 'Canvas'?)\n"},
      {"ambiguous path",
       "scene: s\nobjects:\n  - name: Dup\n  - name: Dup\n  - name: A\n    components:\n      - "
       "type: Gadget\n"
       "        panel: Dup\n",
       "scenes/s.yaml:8:16: object 'A', field 'Gadget.panel': the object path 'Dup' is ambiguous: "
       "it names 2 objects "
       "(at lines 3, 4)\n"},
      {"component not there", gadgetScene("        other: Canvas\n"),
       "scenes/s.yaml:9:16: object 'A', field 'Gadget.other': 'Canvas' has no Target component\n"},
      {"component of another type", gadgetScene("        other: {object: A, component: Plain}\n"),
       "scenes/s.yaml:9:39: object 'A', field 'Gadget.other': 'Plain' is not a Target, which this "
       "field needs\n"},
      {"missing asset", gadgetScene("        clip: pickp\n"),
       "scenes/s.yaml:9:15: object 'A', field 'Gadget.clip': unknown clip asset 'pickp' (did you "
       "mean 'pickup'?)\n"},
      {"asset of another kind", gadgetScene("        sound: pickup\n"),
       "scenes/s.yaml:9:16: object 'A', field 'Gadget.sound': unknown audio asset 'pickup'\n"},
      {"missing template", gadgetScene("        spawnTemplate: Bulet\n"),
       "scenes/s.yaml:9:24: object 'A', field 'Gadget.spawnTemplate': unknown template 'Bulet' "
       "(did you mean 'Bullet'?)\n"},
      {"bad choice", gadgetScene("        mode: OnlyStrafee\n"),
       "scenes/s.yaml:9:15: object 'A', field 'Gadget.mode': unknown choice 'OnlyStrafee' "
       "(expected one of "
       "FreeWithStrafe, OnlyStrafe, OnlyFree) (did you mean 'OnlyStrafe'?)\n"},
      {"bad layer", "scene: s\nobjects:\n  - name: A\n    layer: 40\n",
       "scenes/s.yaml:4:12: object 'A', field 'layer': the number 40 is out of range (0 to 31)\n"},
      {"layer outside a mask", gadgetScene("        mask: [0, 32]\n"),
       "scenes/s.yaml:9:19: object 'A', field 'Gadget.mask': the number 32 is out of range (0 to "
       "31)\n"},
      {"scene name mismatch", "scene: level4\n",
       "scenes/s.yaml:1:8: field 'scene': the file names the scene 'level4', but the build knows "
       "it as 's'\n"},
      {"yaml syntax error", "scene: s\nobjects: [\n",
       "scenes/s.yaml:3:1: syntax error: end of sequence flow not found\n"},
      {"unclosed brackets, only the real error", "[[[",
       "scenes/s.yaml:1:4: syntax error: end of sequence flow not found\n"},
      {"empty scene file", "",
       "scenes/s.yaml:1:1: the scene file is empty: expected a scene mapping {scene, assets, "
       "navigation, objects, templates}\n"},
      {"comment-only scene file", "# to do\n",
       "scenes/s.yaml:1:1: the scene file is empty: expected a scene mapping {scene, assets, "
       "navigation, objects, templates}\n"},
      {"'/' in an object name", "scene: s\nobjects:\n  - name: Canvas/YouWon\n",
       "scenes/s.yaml:3:11: field 'name': an object's name cannot hold "
       "'/', which separates the names of a path: found the text \"Canvas/YouWon\"\n"},
      {"'/' in a child's name", "scene: s\nobjects:\n  - name: A\n    children: [{name: B/}]\n",
       "scenes/s.yaml:4:23: object 'A', field 'name': an object's name cannot hold '/', which "
       "separates the names of a path: found the text \"B/\"\n"},
      {"unknown scene key", "scene: s\nobject: []\n",
       "scenes/s.yaml:2:1: unknown key 'object' (did you mean 'objects'?)\n"},
      {"enabled on a plain component",
       "scene: s\nobjects:\n  - name: A\n    components:\n"
       "      - {type: Plain, enabled: false}\n",
       "scenes/s.yaml:5:23: object 'A', field 'Plain.enabled': Plain is not a behaviour: it has no "
       "enabled flag\n"},
      {"class-wide field", gadgetScene("        shared: 3\n"),
       "scenes/s.yaml:9:9: object 'A', field 'Gadget.shared': 'shared' is a class-wide value "
       "shared by every Gadget; "
       "scene files cannot set it\n"},
      {"listener with an unknown operation",
       gadgetScene("        onPress: [{target: A, call: Opn}]\n") + "",
       "scenes/s.yaml:9:37: object 'A', field 'Gadget.onPress[0]': unknown operation 'Opn': any "
       "component of 'A' has "
       "none of that name\n"},
      {"listener argument to an operation without one",
       "scene: s\nobjects:\n  - name: T\n    components: [{type: Target}]\n  - name: A\n    "
       "components:\n"
       "      - type: Gadget\n        onPress: [{target: T, call: Open, arg: x}, {target: T, call: "
       "Opn}]\n",
       "scenes/s.yaml:8:48: object 'A', field 'Gadget.onPress[0]': the operation 'Open' takes no "
       "argument, found the "
       "text \"x\"\n"
       "scenes/s.yaml:8:70: object 'A', field 'Gadget.onPress[1]': unknown operation 'Opn': any "
       "component of 'T' has "
       "none of that name (did you mean 'Open'?)\n"},
      {"bone outside the object", gadgetScene("        bones: {RightHand: Canvas}\n"),
       "scenes/s.yaml:9:28: object 'A', field 'Gadget.bones': unknown child path 'Canvas': 'A' has "
       "no children\n"},
  };
  // The rows overwrite one scene file in turn, so no row depends on the one before it. The trace
  // adds the row's name to a failure, which would otherwise show two long strings without saying
  // which input made them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("scenes/s.yaml", c.text);
    EXPECT_EQ(errorsOf("s"), c.expected);
  }
  // Something that is not a regular file where the scene should be: a named pipe would block
  // the reader, a link to an endless device would fill the memory.
  const std::filesystem::path scene = path("scenes/s.yaml");
  // "pipe" is a marker that selects `mkfifo`; the other two strings are targets for a symbolic
  // link placed under the scene's file name.
  for (const char* special : {"pipe", "/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(special);
    // Both `mkfifo` and `create_symlink` fail if the name is already taken, so the file left by
    // the table or by the previous round has to go first. `remove` deletes a link itself and
    // leaves the device it points to alone.
    std::filesystem::remove(scene);
    if (std::string(special) == "pipe")
      ASSERT_EQ(::mkfifo(scene.c_str(), 0600), 0);
    else
      std::filesystem::create_symlink(special, scene);
    // The message has no line and column because the file is turned down before its content is
    // parsed. `/dev/null` gets this message as well, not the one for an empty scene file.
    EXPECT_EQ(errorsOf("s"), "scenes/s.yaml: not a regular file\n");
  }
}

// A fault does not stop the reading: faults in the object tree, in a nested child and in component
// fields come out in one report, and a scene with any of them is refused as a whole.
TEST_F(SceneFiles, EveryErrorOfAFileIsReportedAndNothingOfItLoads) {
  write("scenes/s.yaml",
        "scene: s\n"
        "objects:\n"
        "  - name: A\n"
        "    layer: -1\n"
        "    components:\n"
        "      - {type: Gadget, speed: fast, panel: Nowhere}\n"
        "      - {type: Nothing}\n"
        "    children:\n"
        "      - {name: B, position: [0, 0]}\n");
  EXPECT_EQ(
      errorsOf("s"),
      "scenes/s.yaml:4:12: object 'A', field 'layer': the number -1 is out of range (0 to 31)\n"
      "scenes/s.yaml:7:16: object 'A', field 'type': unknown component type 'Nothing'\n"
      "scenes/s.yaml:9:29: object 'A/B', field 'position': expected [x, y, z] (3 numbers), found a "
      "list of 2\n"
      "scenes/s.yaml:6:31: object 'A', field 'Gadget.speed': expected a number, found the text "
      "\"fast\"\n"
      "scenes/s.yaml:6:44: object 'A', field 'Gadget.panel': unknown object path 'Nowhere': no "
      "root object is "
      "called 'Nowhere' (root objects: 'A')\n");

  Runtime rt;
  build_ = open();
  build_->install(rt);
  // The same file now goes through the runtime. A refused first scene leaves no current scene at
  // all, not a partly built one, and the log carries the summary line as well as the single
  // errors.
  EXPECT_FALSE(rt.startScene("s"));
  EXPECT_EQ(rt.scene(), nullptr);
  EXPECT_TRUE(rt.log().contains("scene 's' cannot be loaded: ", LogLevel::Error));
  EXPECT_TRUE(rt.log().contains("unknown component type 'Nothing'", LogLevel::Error));
}

// Sets the field kinds of a Gadget in YAML and reads them back from the running scene, including
// short and long spellings of the same reference and the defaults of what is left out.
TEST_F(SceneFiles, EveryFieldKindRoundTripsThroughTheFile) {
  // Canvas is inactive, yet it and its child must still be found by path and serve as reference
  // targets. The three Gadgets on Player differ on purpose: the first sets nearly everything, the
  // second uses `mask: all` and the long reference form, the third `mask: none` and a null label.
  write("scenes/s.yaml",
        "scene: s\n"
        "objects:\n"
        "  - name: Canvas\n"
        "    tag: UI\n"
        "    layer: 5\n"
        "    active: false\n"
        "    position: [1, 2, 3]\n"
        "    rotation: [0, 90, 0]\n"
        "    scale: [2, 2, 2]\n"
        "    children:\n"
        "      - name: YouWon\n"
        "        components: [{type: Target}]\n"
        "  - name: Player\n"
        "    components:\n"
        "      - type: Gadget\n"
        "        enabled: false\n"
        "        flag: true\n"
        "        count: -7\n"
        "        speed: 2.5\n"
        "        label: \"No\"\n"
        "        offset: [1, -1]\n"
        "        point: [1, 2, 3]\n"
        "        turn: [10, 20, 30]\n"
        "        mode: OnlyFree\n"
        "        mask: [0, 8]\n"
        "        panel: Canvas/YouWon\n"
        "        other: Canvas/YouWon\n"
        "        spawnTemplate: Bullet\n"
        "        clip: pickup\n"
        "        sound: punch\n"
        "        controller: player\n"
        "        panels: [Canvas, null, Canvas/YouWon]\n"
        "        weights: [0.5, 1]\n"
        "        bones: {RightHand: Arm/Hand}\n"
        "        hits: 4\n"
        "      - {type: Gadget, mask: all, other: {object: Canvas/YouWon, component: Target}}\n"
        "      - {type: Gadget, mask: none, label: null}\n"
        "    children:\n"
        "      - name: Arm\n"
        "        children: [{name: Hand}]\n"
        "templates:\n"
        "  - name: Bullet\n");
  Runtime rt;
  Scene* scene = start(rt, "s");
  ASSERT_TRUE(scene);
  SceneObject* canvas = scene->findPath("Canvas");
  SceneObject* youWon = scene->findPath("Canvas/YouWon");
  SceneObject* player = scene->findPath("Player");
  // A missing object ends the test here, before the lines below go through the pointers.
  ASSERT_TRUE(canvas && youWon && player);

  EXPECT_EQ(canvas->tag(), "UI");
  EXPECT_EQ(canvas->layer(), 5);
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_EQ(canvas->localPosition(), Vec3(1, 2, 3));
  // Rotations are written as Euler angles in degrees and kept as a rotation value, so the
  // conversion leaves rounding errors. The angle between the two rotations is compared with a
  // small tolerance instead of asking for equal components.
  EXPECT_LT(math::angle(canvas->localRotation(), math::euler({0, 90, 0})), 0.01f);
  EXPECT_EQ(canvas->localScale(), Vec3(2, 2, 2));
  // Player's entry gives neither tag nor active flag, so these are the defaults: the tag
  // "Untagged" and an active object.
  EXPECT_EQ(player->tag(), "Untagged");
  EXPECT_TRUE(player->activeSelf());

  std::vector<Gadget*> gadgets;
  player->getComponents(gadgets);
  // The indices used below rely on the components coming back in file order: 0 is the full Gadget,
  // 1 the one with `mask: all`, 2 the one with `mask: none`.
  ASSERT_EQ(gadgets.size(), 3u);
  const Gadget& g = *gadgets[0];
  EXPECT_FALSE(g.enabled());
  EXPECT_TRUE(g.flag);
  EXPECT_EQ(g.count, -7);
  EXPECT_FLOAT_EQ(g.speed, 2.5f);
  // The quotes in the file matter: a bare `No` is a boolean in YAML 1.1, while the quoted form is
  // plainly text.
  EXPECT_EQ(g.label, "No");
  EXPECT_EQ(g.offset, Vec2(1, -1));
  EXPECT_EQ(g.point, Vec3(1, 2, 3));
  EXPECT_LT(math::angle(g.turn, math::euler({10, 20, 30})), 0.01f);
  EXPECT_EQ(g.mode, Mode::OnlyFree);
  // A mask lists layer numbers, not bits. `[0, 8]` sets bit 0 and bit 8, which gives 1 + 256 =
  // 257.
  EXPECT_EQ(g.mask.bits, (1u << 0) | (1u << 8));
  EXPECT_EQ(g.panel.get(), youWon);
  // The file names an object, but the field holds a component: the loader picks the Target on
  // `Canvas/YouWon`. The second Gadget names object and component explicitly and must end up at
  // the same Target.
  EXPECT_EQ(g.other.get(), youWon->getComponent<Target>());
  EXPECT_EQ(g.spawnTemplate.get(), scene->findTemplate("Bullet"));
  ASSERT_TRUE(g.clip);
  // The scene text merely names `pickup` and `punch`. The lengths and the event checked here come
  // from the asset definitions, so they show that the reference reached the right asset and not
  // just some asset.
  EXPECT_DOUBLE_EQ(g.clip->length(), 1.2);
  ASSERT_EQ(g.clip->clip()->events.size(), 1u);
  EXPECT_EQ(g.clip->clip()->events[0].call, "Open");
  ASSERT_TRUE(g.sound);
  EXPECT_DOUBLE_EQ(g.sound->length(), 0.5);
  ASSERT_TRUE(g.controller);
  ASSERT_EQ(g.panels.size(), 3u);
  EXPECT_EQ(g.panels[0].get(), canvas);
  // A null inside a list keeps its place as an unassigned reference. Dropping it would move
  // `Canvas/YouWon` from index 2 to index 1.
  EXPECT_FALSE(g.panels[1].assigned());
  EXPECT_EQ(g.panels[2].get(), youWon);
  EXPECT_EQ(g.weights, (std::vector<float>{0.5f, 1.0f}));
  ASSERT_EQ(g.bones.count("RightHand"), 1u);
  // Bone paths are relative to the object that carries the component: `Arm/Hand` on Player means
  // `Player/Arm/Hand`, whereas `panel` and `other` take paths from the scene's root.
  EXPECT_EQ(g.bones.at("RightHand").get(), scene->findPath("Player/Arm/Hand"));
  EXPECT_EQ(g.hits, 4);

  // No `enabled` key means enabled; the first Gadget is off because its entry says so.
  EXPECT_TRUE(gadgets[1]->enabled());
  EXPECT_EQ(gadgets[1]->mask, LayerMask::all());
  EXPECT_EQ(gadgets[1]->other.get(), youWon->getComponent<Target>());
  EXPECT_EQ(gadgets[2]->mask, LayerMask::none());
  // Null for a text field gives the empty string and is no error.
  EXPECT_EQ(gadgets[2]->label, "");

  // The animator's states use the clips of the asset file, and `when` reads both forms.
  const AnimatorController& c = *g.controller->controller();
  const AnimatorLayer& layer = c.layers.at(0);
  // Compares pointers, not contents: the state must share the very clip that the asset registry
  // holds. A state may also have no clip, as `Run` shows with a null pointer.
  EXPECT_EQ(layer.findState("Idle")->clip.get(), rt.assets().find<ClipAsset>("idle")->clip().get());
  EXPECT_EQ(layer.findState("Run")->clip, nullptr);
  EXPECT_EQ(layer.transitions[0].trigger, "Reload");
  // The size has to hold before index 1 is used below, since `operator[]` does not check its
  // range. A transition with several conditions keeps them in the order checked here.
  ASSERT_EQ(layer.transitions[1].conditions.size(), 2u);
  EXPECT_EQ(layer.transitions[1].conditions[0].parameter, "fight");
  EXPECT_EQ(layer.transitions[1].conditions[1].op, ConditionOp::Greater);
  EXPECT_EQ(layer.transitions[1].conditions[1].value, ConditionValue{0.1f});

  // The build's settings reach game code as a service of the runtime, so starting a scene through
  // the build has to have registered them.
  EXPECT_EQ(rt.service<BuildSettings>().get("advertisingPublisherId"),
            "0123456789abcdef0123456789abcdef");
}

// First points forward to Later in three ways: as an object path, as a component and as a
// listener's target. Resolving references while objects are still being created would fail here,
// because Later does not exist yet when First is read.
TEST_F(SceneFiles, ReferencesResolveWhateverTheOrderOfTheFile) {
  write("scenes/s.yaml",
        "scene: s\n"
        "objects:\n"
        "  - name: First\n"
        "    components:\n"
        "      - {type: Gadget, panel: Later/Child, other: Later, onPress: [{target: Later, call: "
        "Open}]}\n"
        "  - name: Later\n"
        "    components: [{type: Target}]\n"
        "    children: [{name: Child}]\n");
  Runtime rt;
  Scene* scene = start(rt, "s");
  ASSERT_TRUE(scene);
  const Gadget* g = scene->findPath("First")->getComponent<Gadget>();
  SceneObject* later = scene->findPath("Later");
  EXPECT_EQ(g->panel.get(), scene->findPath("Later/Child"));
  EXPECT_EQ(g->other.get(), later->getComponent<Target>());
  ASSERT_EQ(g->onPress.listeners.size(), 1u);
  EXPECT_EQ(g->onPress.listeners[0].target.get(), later);
}

// Checks how references are treated when a template is copied: those into the template move to the
// copy, those to placed scene objects stay as they are.
TEST_F(SceneFiles, SpawnedTemplateCopiesKeepTheirAuthoredValues) {
  // The first Gadget refers to parts of its own template, the child Trail and Bullet itself, and
  // the second to Player, which is a placed object. The two cover both sides of the rule.
  write("scenes/s.yaml",
        "scene: s\n"
        "objects:\n"
        "  - name: Player\n"
        "templates:\n"
        "  - name: Bullet\n"
        "    tag: Projectile\n"
        "    layer: 9\n"
        "    components:\n"
        "      - {type: Gadget, speed: 40, panel: Bullet/Trail, bones: {Tip: Trail}, "
        "spawnTemplate: Bullet}\n"
        "      - {type: Gadget, panel: Player}\n"
        "    children: [{name: Trail, scale: [1, 1, 3]}]\n");
  Runtime rt;
  Scene* scene = start(rt, "s");
  ASSERT_TRUE(scene);
  SceneObject* bullet = scene->findTemplate("Bullet");
  ASSERT_TRUE(bullet);
  // A template lives in the scene's keeping but is inactive and found through `findTemplate`, not
  // through `find`.
  EXPECT_FALSE(bullet->activeInHierarchy());
  EXPECT_EQ(scene->find("Bullet"), nullptr);  // templates are not placed

  // The name gains "(Clone)", so looking for the copy under the template's name would miss it.
  // Tag, layer, child transforms and component fields carry over.
  SceneObject& copy = scene->spawn(*bullet);
  EXPECT_EQ(copy.name(), "Bullet(Clone)");
  EXPECT_EQ(copy.tag(), "Projectile");
  EXPECT_EQ(copy.layer(), 9);
  ASSERT_EQ(copy.children().size(), 1u);
  SceneObject* trail = copy.children()[0];
  EXPECT_EQ(trail->localScale(), Vec3(1, 1, 3));
  std::vector<Gadget*> gadgets;
  copy.getComponents(gadgets);
  ASSERT_EQ(gadgets.size(), 2u);
  EXPECT_FLOAT_EQ(gadgets[0]->speed, 40.0f);
  EXPECT_EQ(gadgets[0]->panel.get(), trail);  // a part of the template: the copy's own part
  EXPECT_EQ(gadgets[0]->bones.at("Tip").get(), trail);
  // The template's root counts as one of its own parts. A `spawnTemplate` that names Bullet from
  // inside Bullet therefore points at the copy after spawning, no longer at the stored template.
  EXPECT_EQ(gadgets[0]->spawnTemplate.get(), &copy);
  EXPECT_EQ(gadgets[1]->panel.get(), scene->findPath("Player"));  // a scene object stays
}

// Covers the three ways to write a listener: without component or argument, with both, and without
// the argument that the operation could take.
TEST_F(SceneFiles, EventListenersCallTheirOperations) {
  // Plain stands before Target on Menu. A listener without `component` must therefore find the
  // component that has the operation, and cannot simply take the first one on the object.
  write("scenes/s.yaml",
        "scene: s\n"
        "objects:\n"
        "  - name: Button\n"
        "    components:\n"
        "      - type: Gadget\n"
        "        onPress:\n"
        "          - {target: Menu, call: Open}\n"
        "          - {target: Menu, component: Target, call: Load, arg: level2}\n"
        "          - {target: Menu, call: Load}\n"
        "  - name: Menu\n"
        "    components: [{type: Plain}, {type: Target}]\n");
  Runtime rt;
  Scene* scene = start(rt, "s");
  ASSERT_TRUE(scene);
  scene->findPath("Button")->getComponent<Gadget>()->onPress.invoke(rt, "test");
  // Listeners run in file order. The last one gives no `arg`, so Load receives an empty text and
  // records "Load " with the trailing space.
  EXPECT_EQ(scene->findPath("Menu")->getComponent<Target>()->calls,
            (std::vector<std::string>{"Open", "Load level2", "Load "}));
}

// Tells three situations apart: no navigation block, an empty block and a block with values. The
// faulty blocks come after the table.
TEST_F(SceneFiles, TheNavigationBlockAsksForAMesh) {
  struct Case {
    const char* block;
    // Empty when the scene asks for no mesh at all, which differs from a request made up of
    // defaults.
    std::optional<NavigationRequest> expected;
  };
  // The members not set here keep their defaults. The comparison below thus also shows that a
  // block with two keys leaves the other values untouched.
  NavigationRequest custom;
  custom.agentRadius = 0.5f;
  custom.maxSlope = 30.0f;
  NavigationRequest baked;
  baked.bakeShown = {"Yard/Gate", "Barrier"};
  baked.bakeHidden = {"Gang/Leader"};
  // The first two rows are the fine distinction: without the key there is no request, while a bare
  // `navigation:` with nothing after it is a request with every value at its default.
  const Case cases[] = {
      {"", std::nullopt},
      {"navigation:\n", NavigationRequest{}},
      {"navigation: {agentRadius: 0.5, maxSlope: 30}\n", custom},
      {"navigation: {bakeShown: [Yard/Gate, Barrier], bakeHidden: [Gang/Leader]}\n", baked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    write("scenes/s.yaml", std::string("scene: s\n") + c.block);
    Runtime rt;
    Scene* scene = start(rt, "s");
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->navigation.has_value(), c.expected.has_value());
    // Both sides are known to be empty at this point, so there is nothing to compare, and reading
    // through the empty optional would be undefined behaviour.
    if (!c.expected) continue;
    EXPECT_EQ(scene->navigation->agentRadius, c.expected->agentRadius);
    EXPECT_EQ(scene->navigation->agentHeight, c.expected->agentHeight);
    EXPECT_EQ(scene->navigation->maxClimb, c.expected->maxClimb);
    EXPECT_EQ(scene->navigation->maxSlope, c.expected->maxSlope);
    EXPECT_EQ(scene->navigation->cellSize, c.expected->cellSize);
    EXPECT_EQ(scene->navigation->bakeShown, c.expected->bakeShown);
    EXPECT_EQ(scene->navigation->bakeHidden, c.expected->bakeHidden);
  }
  // A single path still has to be written as a list; a bare text is not taken as a list of one.
  write("scenes/s.yaml", "scene: s\nnavigation: {bakeHidden: Gang/Leader}\n");
  EXPECT_EQ(errorsOf("s"),
            "scenes/s.yaml:2:26: field 'navigation.bakeHidden': expected a list of object "
            "paths, found the text \"Gang/Leader\"\n");
  // Unknown keys are reported before bad values, so column 27 comes ahead of column 24. Zero is
  // refused for `cellSize`, which must be greater than 0.
  write("scenes/s.yaml", "scene: s\nnavigation: {cellSize: 0, maxSlop: 10}\n");
  EXPECT_EQ(
      errorsOf("s"),
      "scenes/s.yaml:2:27: field 'navigation': unknown key 'maxSlop' (did you mean 'maxSlope'?)\n"
      "scenes/s.yaml:2:24: field 'navigation.cellSize': expected a positive distance, found the "
      "number 0\n");
}

// The parsed scene is kept between loads and judged by the file's size and modification time. The
// test sets these times by hand so that it need not wait for the clock.
TEST_F(SceneFiles, AReloadUsesTheParsedFileUntilTheFileChanges) {
  const std::string text = "scene: s\nobjects:\n  - name: A\n";
  write("scenes/s.yaml", text);
  Runtime rt;
  ASSERT_TRUE(start(rt, "s"));
  // Taken before the file is overwritten; the later steps are offsets from this time.
  const auto stamp = std::filesystem::last_write_time(path("scenes/s.yaml"));

  // Same size and time, unreadable content: a reload that read the file would fail.
  write("scenes/s.yaml", std::string(text.size(), '['));
  // Writing has just given the file a new time, so the old one must be put back afterwards. With
  // the same 30 characters and the same time, the file looks unchanged from outside although it
  // now holds nothing but brackets.
  std::filesystem::last_write_time(path("scenes/s.yaml"), stamp);
  rt.loadScene("s");
  rt.runFrame();
  ASSERT_TRUE(rt.scene());
  EXPECT_TRUE(rt.scene()->findPath("A"));
  // Finding A is not enough, because after a failed load the old scene would still be running with
  // its own A. The missing error message is what shows that the reload went through.
  EXPECT_FALSE(rt.log().contains("cannot be loaded", LogLevel::Error));

  // A new modification time: the file is read again, and its error stops the load while
  // the running scene goes on.
  std::filesystem::last_write_time(path("scenes/s.yaml"), stamp + std::chrono::seconds(2));
  SceneObject* before = rt.scene()->findPath("A");
  rt.loadScene("s");
  rt.runFrame();
  EXPECT_TRUE(rt.log().contains("scene 's' cannot be loaded: ", LogLevel::Error));
  EXPECT_TRUE(rt.log().contains("syntax error", LogLevel::Error));
  // The same pointer as before means that the running scene was neither replaced nor rebuilt by
  // the failed load.
  EXPECT_EQ(rt.scene()->findPath("A"), before);

  // Mended, it loads again.
  write("scenes/s.yaml", "scene: s\nobjects:\n  - name: B\n");
  // The text with B is as long as the one with A, so the size gives nothing away. The time has to
  // differ from both earlier ones for the file to be read again.
  std::filesystem::last_write_time(path("scenes/s.yaml"), stamp + std::chrono::seconds(4));
  rt.loadScene("s");
  rt.runFrame();
  EXPECT_TRUE(rt.scene()->findPath("B"));
}

// A scene may name asset files of its own, and their definitions work together with assets defined
// elsewhere.
TEST_F(SceneFiles, SceneNamesMayHoldSpacesAndSceneAssetFilesJoinTheBuilds) {
  // The clip `wave` is defined here, but `idle` is not: state B of `npc` depends on a clip from
  // another asset file.
  write("assets/second.yaml",
        "clips:\n  wave: {length: 2}\nanimators:\n  npc:\n    layers:\n"
        "      - {name: Base, states: [{name: A, clip: wave}, {name: B, clip: idle}]}\n");
  // Asset paths in a scene file start from the scene file's own folder, hence the `../` to get out
  // of `scenes`. The name in the file must match the file name, space included.
  write("scenes/Second Scene.yaml",
        "scene: Second Scene\nassets: [../assets/second.yaml, ../assets/common.yaml]\nobjects:\n"
        "  - name: A\n    components: [{type: Gadget, clip: wave, controller: npc}]\n");
  Runtime rt;
  Scene* scene = start(rt, "Second Scene");
  ASSERT_TRUE(scene);
  const Gadget* g = scene->findPath("A")->getComponent<Gadget>();
  ASSERT_TRUE(g->clip && g->controller);
  // `states[1]` is B. Its clip must be the registry's own `idle`, not a second copy made while
  // reading this scene's files.
  EXPECT_EQ(g->controller->controller()->layers[0].states[1].clip.get(),
            rt.assets().find<ClipAsset>("idle")->clip().get());
}

// Builds its own folder instead of using the fixture, because here the build file itself is broken
// along with an asset file it names.
TEST(GameBuildFile, BuildAndAssetFileErrorsAreAllReported) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("sf_io_build_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "assets");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the build is opened. A named stream would still be open at that point and might hold
  // unwritten text.
  std::ofstream(dir / "build.yaml")
      << "scenes: [a, a]\nsetings: {}\nassets: [assets/x.yaml, assets/missing.yaml]\n";
  std::ofstream(dir / "assets" / "x.yaml")
      << "clips:\n"
         "  hit: {length: 1, events: [{time: 2, call: Hit}]}\n"
         "audio:\n"
         "  step: {lenght: 1}\n"
         "animators:\n"
         "  enemy:\n"
         "    parameters: {dead: bool, Shoot: trigger, speed: flaot}\n"
         "    layers:\n"
         "      - name: Base\n"
         "        states: [{name: Idle, clip: hitt}]\n"
         "        transitions:\n"
         "          - {from: Idle, to: Dead, when: {dead: 1}}\n"
         "          - {from: any, to: Idle, when: {Shoot: true, dead: {above: true}}}\n";
  Diagnostics diags;
  // Any error means no build object, yet reading goes on through the asset files to gather the
  // rest of the messages.
  EXPECT_EQ(GameBuild::open(dir / "build.yaml", fixtureTypes(), diags), nullptr);
  std::string report = diags.format();
  // Joining an empty name adds the trailing separator, so the folder is cut off together with its
  // slash and `assets/x.yaml` remains. Each round erases one occurrence, and the loop ends when
  // none is left.
  for (std::size_t at; (at = report.find((dir / "").string())) != std::string::npos;)
    report.erase(at, (dir / "").string().size());
  EXPECT_EQ(report,
            "build.yaml:2:1: unknown key 'setings' (did you mean 'settings'?)\n"
            "build.yaml:1:13: field 'scenes': scene 'a' is listed twice\n"
            "assets/x.yaml:2:8: clip \"hit\": event 1 (Hit at 2 s) lies outside the clip (0 to 1 "
            "s) and never fires\n"
            "assets/x.yaml:4:10: audio 'step': unknown key 'lenght' (did you mean 'length'?)\n"
            "assets/x.yaml:4:9: audio 'step': missing key 'length'\n"
            "assets/x.yaml:7:53: animator 'enemy', field 'parameters': unknown parameter kind "
            "'flaot' (expected bool, "
            "int, float or trigger) (did you mean 'float'?)\n"
            "assets/x.yaml:13:62: animator 'enemy', field 'when': unknown comparison 'above' "
            "(expected equals, "
            "notEquals, greater or less)\n"
            "assets/x.yaml:12:13: animator 'enemy': layer \"Base\" transition 1 (Idle -> Dead): to "
            "names unknown state "
            "\"Dead\"\n"
            "assets/x.yaml:12:13: animator 'enemy': layer \"Base\" transition 1 (Idle -> Dead): "
            "condition \"dead\": "
            "equals int does not fit a bool parameter\n"
            "build.yaml:3:25: field 'assets': cannot read the asset file 'assets/missing.yaml'\n");
  // The checks above are EXPECTs, which carry on after a failure, so the folder is removed even
  // when one of them fails.
  std::filesystem::remove_all(dir);
}

// Covers the scene list and the publisher id, with one row that must open without complaint.
TEST_F(SceneFiles, BuildFileFaultsAreReportedAtTheirValue) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // the whole report; "" when the build opens
  };
  const std::string id = "\nsettings:\n  advertisingPublisherId: ";
  // The id needs exactly 32 characters from 0-9 and a-f in either case. The rows try 31
  // characters, a final `g`, and bare digits, which YAML reads as a number. The row in capitals
  // has an empty report and must open.
  const Case cases[] = {
      {"no scenes", "scenes: []\n",
       "build.yaml:1:9: field 'scenes': a build needs at least one scene (the first opens the "
       "game)\n"},
      {"publisher id of 31 characters", "scenes: [s]" + id + "0123456789abcdef0123456789abcde\n",
       "build.yaml:3:27: field 'settings.advertisingPublisherId': expected 32 hexadecimal "
       "characters, found the text \"0123456789abcdef0123456789abcde\"\n"},
      {"publisher id with a letter beyond f",
       "scenes: [s]" + id + "0123456789abcdef0123456789abcdeg\n",
       "build.yaml:3:27: field 'settings.advertisingPublisherId': expected 32 hexadecimal "
       "characters, found the text \"0123456789abcdef0123456789abcdeg\"\n"},
      {"publisher id as a number", "scenes: [s]" + id + "12345\n",
       "build.yaml:3:27: field 'settings.advertisingPublisherId': expected 32 hexadecimal "
       "characters, found the number 12345\n"},
      {"publisher id in capitals", "scenes: [s]" + id + "0123456789ABCDEF0123456789ABCDEF\n", ""},
      // A misspelt key would leave the game without the setting and its check.
      {"misspelt setting", "scenes: [s]\nsettings:\n  advertisingPublisherID: nothex\n",
       "build.yaml:3:3: field 'settings': unknown key 'advertisingPublisherID' (did you mean "
       "'advertisingPublisherId'?)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("build.yaml", c.text);
    Diagnostics diags;
    const bool opened = GameBuild::open(path("build.yaml"), fixtureTypes(), diags) != nullptr;
    // The empty report doubles as the sign of success, so a build that opens with messages and one
    // that fails silently are both caught.
    EXPECT_EQ(opened, c.expected.empty());
    EXPECT_EQ(relative(diags.format()), c.expected);
  }
}

// For files in the `scenes` folder the place decides, not the content: an empty file or a list of
// clips is judged as a faulty scene.
TEST_F(SceneFiles, CheckFileReadsWhatIsInTheScenesFolderAsAScene) {
  struct Case {
    const char* name;
    const char* text;
    std::string expected;
  };
  // Shared ending of two rows; a file holding nothing but comments counts as empty in the same way
  // as one with no characters.
  const std::string empty =
      "the scene file is empty: expected a scene mapping {scene, assets, navigation, objects, "
      "templates}\n";
  const Case cases[] = {
      {"empty", "", "scenes/extra.yaml:1:1: " + empty},
      {"comments only", "# nothing yet\n", "scenes/extra.yaml:1:1: " + empty},
      {"asset definitions", "clips:\n  x: {length: 1}\n",
       "scenes/extra.yaml:1:1: unknown key 'clips'\nscenes/extra.yaml:1:1: missing key 'scene'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("scenes/extra.yaml", c.text);
    // A new collector for each row, since messages add up in the one passed in.
    Diagnostics diags;
    EXPECT_FALSE(checkFile(path("scenes/extra.yaml"), fixtureTypes(), diags));
    EXPECT_EQ(relative(diags.format()), c.expected);
  }
  // Outside a scenes folder an empty file is an empty asset file.
  write("assets/empty.yaml", "# nothing yet\n");
  Diagnostics diags;
  // The folder makes the difference: the text that failed above as a scene passes here as an asset
  // file without definitions.
  EXPECT_TRUE(checkFile(path("assets/empty.yaml"), fixtureTypes(), diags)) << diags.format();
}

// Calls the same function on the build file, a scene, an asset file and a scene outside the
// `scenes` folder, and checks which of them can use the build's assets.
TEST_F(SceneFiles, CheckFileTellsBuildSceneAndAssetFilesApart) {
  // Neither this scene nor `extra.yaml` below defines the clip it uses. They pass only because the
  // check brings in the assets of the build they belong to.
  write("scenes/s.yaml",
        "scene: s\nobjects:\n  - {name: A, components: [{type: Gadget, clip: idle}]}\n");
  write("scenes/Second Scene.yaml", "scene: Second Scene\n");
  write("assets/extra.yaml",
        "animators:\n  x:\n    layers: [{name: L, states: [{name: S, clip: pickup}]}]\n");
  // The same object and clip as in `scenes/s.yaml`, but next to the build file instead of in
  // `scenes`. The different outcome thus comes from the place alone.
  write("loose.yaml",
        "scene: loose\nobjects:\n  - {name: A, components: [{type: Gadget, clip: idle}]}\n");
  Diagnostics diags;
  EXPECT_TRUE(checkFile(path("build.yaml"), fixtureTypes(), diags)) << diags.format();
  EXPECT_TRUE(checkFile(path("scenes/s.yaml"), fixtureTypes(), diags)) << diags.format();
  EXPECT_TRUE(checkFile(path("assets/extra.yaml"), fixtureTypes(), diags)) << diags.format();
  // Alone, a scene sees no build's assets.
  EXPECT_FALSE(checkFile(path("loose.yaml"), fixtureTypes(), diags));
  // The four checks share one collector, so this comparison also shows that the first three added
  // no message.
  EXPECT_EQ(relative(diags.format()),
            "loose.yaml:3:49: object 'A', field 'Gadget.clip': unknown clip asset 'idle'\n");
}

// Asset names are kept apart per scene: `wave` lasts 1 s for one scene and 2 s for the other,
// within one build and one runtime.
TEST_F(SceneFiles, TwoScenesMayEachDefineAnAssetOfTheSameName) {
  // Each scene sees the assets of the files it names; the same name in two files is no clash.
  write("assets/a.yaml", "clips:\n  wave: {length: 1}\n");
  write("assets/b.yaml", "clips:\n  wave: {length: 2}\n");
  write("scenes/s.yaml",
        "scene: s\nassets: [../assets/a.yaml]\n"
        "objects:\n  - {name: A, components: [{type: Gadget, clip: wave}]}\n");
  write("scenes/Second Scene.yaml",
        "scene: Second Scene\nassets: [../assets/b.yaml, ../assets/common.yaml]\n"
        "objects:\n  - {name: B, components: [{type: Gadget, clip: wave}]}\n");
  auto build = open();
  Diagnostics diags;
  // Checks the build as a whole first; a single name table for all scenes would already report a
  // clash here.
  EXPECT_TRUE(build->checkAll(diags)) << diags.format();
  Runtime rt;
  build->install(rt);
  auto first = build->makeScene(rt, "s", diags);
  ASSERT_NE(first, nullptr) << diags.format();
  auto second = build->makeScene(rt, "Second Scene", diags);
  ASSERT_NE(second, nullptr) << diags.format();
  // Both scenes are alive at this point, so making the second must not have redirected the clip
  // that the first one holds.
  EXPECT_DOUBLE_EQ(first->findPath("A")->getComponent<Gadget>()->clip->length(), 1.0);
  EXPECT_DOUBLE_EQ(second->findPath("B")->getComponent<Gadget>()->clip->length(), 2.0);
  // Within what one scene sees, a name still names one asset.
  write("scenes/s.yaml", "scene: s\nassets: [../assets/a.yaml, ../assets/b.yaml]\n");
  // A collector of its own, so that the text searched for below can come only from this check.
  Diagnostics clash;
  // The build is not reopened: it has to notice that the scene file has changed and now names both
  // files that define `wave`.
  EXPECT_FALSE(build->checkScene("s", clash));
  EXPECT_NE(clash.format().find("already defined"), std::string::npos) << clash.format();
}

}  // namespace
}  // namespace sf::test
