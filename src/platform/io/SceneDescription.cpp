/*
 * Turns a parsed scene description into live objects. instantiate installs the assets, then makes
 * objects, components and field values in that order, noting each new slot in SlotTables at the
 * same position as its entry in the description. Those tables then translate the placeholders in
 * field values into live references. The description itself is not changed, so it can be
 * instantiated again.
 */
#include "platform/io/SceneDescription.h"

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeInfo.h"
#include "platform/io/AssetSet.h"

namespace sf {

namespace {

struct SlotTables {
  std::vector<SlotId> objects, components, assets;

  // Looks up one placeholder: {5, 3} means kind Asset, position 5 - 1 = 4, so assets[4]. An
  // unknown kind or a position past the end gives a null reference; an index of 0 would wrap round
  // to a huge number and fail the same bound test.
  SlotId map(SlotId p) const {
    if (p.isNull()) return p;
    const std::vector<SlotId>* table = nullptr;
    switch (static_cast<SceneDescription::RefKind>(p.generation)) {
      case SceneDescription::RefKind::Object:
        table = &objects;
        break;
      case SceneDescription::RefKind::Component:
        table = &components;
        break;
      case SceneDescription::RefKind::Asset:
        table = &assets;
        break;
    }
    return table && p.index - 1 < table->size() ? (*table)[p.index - 1] : SlotId{};
  }

  void remap(FieldValue& v) const {
    if (auto* id = std::get_if<SlotId>(&v.v)) {
      *id = map(*id);
    } else if (auto* list = std::get_if<FieldList>(&v.v)) {
      // Lists may be nested, so each element goes through remap again.
      for (FieldValue& e : *list) remap(e);
    } else if (auto* ev = std::get_if<EventValue>(&v.v)) {
      for (ListenerValue& l : *ev) l.target = map(l.target);
    } else if (auto* m = std::get_if<ObjectMapValue>(&v.v)) {
      for (auto& entry : *m) entry.second = map(entry.second);
    }
  }
};

}  // namespace

// Climbs from the object to its root, putting each name in front: "ball", "arm/ball",
// "robot/arm/ball". A negative index gives an empty path.
std::string SceneDescription::pathOf(int index) const {
  std::string path;
  for (int i = index; i >= 0; i = objects[static_cast<std::size_t>(i)].parent)
    path = objects[static_cast<std::size_t>(i)].name + (path.empty() ? "" : "/" + path);
  return path;
}

std::unique_ptr<Scene> SceneDescription::instantiate(Runtime& runtime, Diagnostics& diags) const {
  // Must come before the look-ups below, which search the runtime's library.
  if (assets) assets->install(runtime.assets());
  SlotTables slots;
  slots.assets.reserve(assetUses.size());
  for (const AssetUse& use : assetUses) {
    // The asset of the file this scene sees: another scene's file may use the same name.
    const AssetFile* from = assets ? assets->definingFile(use.kind, use.name) : nullptr;
    Asset* a = from ? runtime.assets().find(use.kind, use.name, from->file())
                    : runtime.assets().find(use.kind, use.name);
    if (!a) {
      diags.add(file, 0, 0, {}, use.kind + " asset '" + use.name + "' is not loaded");
      return nullptr;
    }
    slots.assets.push_back(a->slotId());
  }

  auto scene = std::make_unique<Scene>(runtime, name);
  scene->navigation = navigation;
  std::vector<SceneObject*> made;
  made.reserve(objects.size());
  slots.objects.reserve(objects.size());
  for (const Object& o : objects) {
    // Parents precede their children in `objects`, so made[o.parent] is already filled.
    SceneObject* parent = o.parent >= 0 ? made[static_cast<std::size_t>(o.parent)] : nullptr;
    SceneObject& g =
        o.isTemplate ? scene->createTemplate(o.name, parent) : scene->createObject(o.name, parent);
    if (o.tag != g.tag()) g.setTag(o.tag);
    g.setLayer(o.layer);
    g.setLocalPosition(o.position);
    g.setLocalRotation(o.rotation);
    g.setLocalScale(o.scale);
    if (!o.shown) g.setActive(false);
    made.push_back(&g);
    slots.objects.push_back(g.slotId());
  }

  std::vector<Component*> comps;
  comps.reserve(components.size());
  slots.components.reserve(components.size());
  for (const ComponentEntry& c : components) {
    Component& made_c = made[static_cast<std::size_t>(c.object)]->attach(c.type->create());
    comps.push_back(&made_c);
    slots.components.push_back(made_c.slotId());
  }

  // Fields come last because a reference may point to an object or component that appears later in
  // the file.
  for (const FieldEntry& f : fields) {
    Component& c = *comps[static_cast<std::size_t>(f.component)];
    bool ok;
    if (f.hasRefs) {
      // The placeholders are replaced in a copy, since the description is shared and the next
      // instantiation needs them intact. Values without references skip the copy.
      FieldValue v = f.value;
      slots.remap(v);
      ok = f.field->set(c, v);
    } else {
      ok = f.field->set(c, f.value);
    }
    if (!ok) {
      diags.add({file,
                 f.at.line,
                 f.at.column,
                 pathOf(components[static_cast<std::size_t>(f.component)].object),
                 c.type().name + "." + f.field->name,
                 "the value does not fit this " + f.field->typeName() + " field",
                 {}});
      // Returning here destroys the half-made scene through its unique_ptr, but the assets
      // installed above stay in the runtime.
      return nullptr;
    }
  }
  return scene;
}

}  // namespace sf
