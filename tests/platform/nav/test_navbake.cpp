// Baked navigation meshes: the key, the file's checks, and a scene that loads its mesh from
// the file beside it or builds it when that file is missing or stale.

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "platform/core/CoreFixture.h"
#include "platform/nav/NavFixture.h"
#include "platform/nav/NavModule.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsSceneFixture.h"

namespace sf::test {
namespace {

// Tests baked meshes at two levels: byte vectors handed straight to loadBaked, and files that a
// scene names in its navigation request. The byte tests bake one small ground with a wall, alter
// the bytes or the key, and check what loads or which diagnostic comes back. In the scene tests
// one fixture writes a file with NavigationSystem::bake and another, pointed at the same path,
// loads it. The runtime's notes then tell the outcome: none when the file was used, one with the
// reason when the mesh was built instead.
constexpr std::uint64_t kKey = 0x1234567890abcdefull;

// The mesh is the caller's, so a test can compare it with what the bytes load to. EXPECT rather
// than ASSERT, as ASSERT needs a function that returns void.
std::vector<std::uint8_t> bakedGroundWithWall(NavMesh& mesh) {
  EXPECT_TRUE(mesh.build(groundWithWall()));
  return mesh.bake(kKey);
}

// Writes v lowest byte first, whatever the machine's own order: kKey would put 0xef at `at` and
// 0x12 at `at` + 7. The vector must already reach that far.
void putU64(std::vector<std::uint8_t>& bytes, size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

/// The checksum the file keeps of its tile data (bytes 40 on), made to match again.
void resum(std::vector<std::uint8_t>& bytes) {
  // 64-bit FNV-1a: xor the byte in, then multiply. The sum itself sits at bytes 32 to 39, outside
  // the summed range, so storing it does not change it. Needs at least 40 bytes.
  std::uint64_t h = 14695981039346656037ull;
  for (size_t i = 40; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  putU64(bytes, 32, h);
}

TEST(NavBake, ALoadedMeshAnswersAsTheBuiltOne) {
  NavMesh built;
  std::vector<std::uint8_t> bytes = bakedGroundWithWall(built);
  ASSERT_FALSE(bytes.empty());
  NavMesh loaded;
  Diagnostics diags;
  ASSERT_TRUE(loaded.loadBaked(bytes, kKey, {}, "level.navmesh", diags)) << diags.format();
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(loaded.polygonCount(), built.polygonCount());
  // Each of these lines runs through the wall, so the paths have corners to compare. They must
  // match exactly, not nearly.
  for (const auto& [from, to] : std::vector<std::pair<Vec3, Vec3>>{
           {{-5, 0, 0}, {5, 0, 0}}, {{-8, 0, -8}, {8, 0, 8}}, {{0, 0, -9}, {0, 0, 9}}}) {
    EXPECT_EQ(loaded.findPath(from, to), built.findPath(from, to));
  }
  EXPECT_EQ(loaded.bake(kKey), bytes) << "a loaded mesh bakes to the same bytes";
}

TEST(NavBake, TheKeyChangesWithEveryInput) {
  const NavGeometry g = groundWithWall();
  const std::uint64_t base = NavMesh::key(g, {});
  // The geometry is made anew here, so the key has to come from the contents and not from the
  // object.
  EXPECT_EQ(NavMesh::key(groundWithWall(), {}), base);
  NavGeometry moved = g;
  // boxes[1] is the wall. Its centre starts at x = 0, so even a millimetre is kept exactly in the
  // float.
  moved.boxes[1].center.x += 0.001f;
  NavGeometry turned = g;
  turned.boxes[1].rotation = math::angleAxis(1.0f, math::kUp);
  NavGeometry more = g;
  more.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  more.indices = {0, 2, 1};
  NavMeshSettings radius, climb, cells;
  // Each value has to differ from the default in NavMeshSettings, or its key would rightly equal
  // the base.
  radius.agentRadius = 0.4f;
  climb.maxClimb = 0.3f;
  cells.cellSize = 0.2f;
  for (std::uint64_t other :
       {NavMesh::key(moved, {}), NavMesh::key(turned, {}), NavMesh::key(more, {}),
        NavMesh::key(g, radius), NavMesh::key(g, climb), NavMesh::key(g, cells)})
    EXPECT_NE(other, base);
}

TEST(NavBake, AnythingButASoundFileOfTheSameKeyIsRefused) {
  NavMesh built;
  const std::vector<std::uint8_t> good = bakedGroundWithWall(built);
  // The damage below writes at fixed places such as byte 40 + 28, and flips the middle byte, which
  // must lie in the tile data: with 101 bytes the middle is byte 50, past the 40-byte header.
  ASSERT_GT(good.size(), 100u);
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    std::uint64_t key;
    const char* reason;
    const char* where;  // the byte at fault
    const char* field;  // its field, when it lies in the file's own header
  };
  // The first polygon follows the tile's header and its vertices.
  dtMeshHeader header;
  // Copied out rather than cast, since a place inside a byte vector promises no alignment for the
  // struct.
  std::memcpy(&header, good.data() + 40, sizeof header);
  // A vertex is three floats, 12 bytes: 10 vertices would put the first polygon 120 bytes after
  // the tile's header.
  const size_t polygon = 40 + sizeof header + 12 * static_cast<size_t>(header.vertCount);
  // Kept in a named string because the table holds only its c_str(), which must stay valid through
  // the loop.
  const std::string polygonAt = "byte " + std::to_string(polygon);
  // Rows without resum fail on the file's own header, size or checksum. Rows with it pass the
  // checksum, so the fault has to be found in the tile itself.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, kKey, "shorter than its header", "byte 0", ""},
      {"header cut", [](auto& b) { b.resize(20); }, kKey, "shorter than its header", "byte 20",
       ""},
      {"other magic", [](auto& b) { b[0] = 'X'; }, kKey, "not a baked navigation mesh", "byte 0",
       "magic"},
      {"other version", [](auto& b) { b[8] = 99; }, kKey, "another format version", "byte 8",
       "version"},
      {"other key", [](auto&) {}, kKey + 1, "other geometry or settings", "byte 16", "key"},
      {"data cut", [](auto& b) { b.resize(b.size() - 4); }, kKey, "size does not match",
       "byte 24", "size"},
      {"data longer", [](auto& b) { b.push_back(0); }, kKey, "size does not match", "byte 24",
       "size"},
      {"huge size", [](auto& b) { putU64(b, 24, ~0ull); }, kKey, "size does not match",
       "byte 24", "size"},
      {"a flipped byte", [](auto& b) { b[b.size() / 2] ^= 0x40; }, kKey, "checksum", "byte 32",
       "checksum"},
      {"tile magic",
       [](auto& b) {
         b[40] ^= 1;
         resum(b);
       },
       kKey, "wrong magic", "byte 40", ""},
      {"tile version",
       [](auto& b) {
         b[44] ^= 1;
         resum(b);
       },
       kKey, "wrong version", "byte 44", ""},
      {"vertex count",
       [](auto& b) {
         // vertCount is the eighth 4-byte field of the tile's header, hence 28. The file's size
         // field still holds; it is the tile's counts that no longer add up to its data.
         b[40 + 28] += 1;
         resum(b);
       },
       kKey, "size does not match", "byte 40", ""},
      {"a polygon's first vertex",
       [&](auto& b) {
         // Both bytes of the 16-bit index become 0xff, which names vertex 65535.
         b[polygon + offsetof(dtPoly, verts)] = 0xff;
         b[polygon + offsetof(dtPoly, verts) + 1] = 0xff;
         resum(b);
       },
       kKey, "names a vertex outside the tile", polygonAt.c_str(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    NavMesh mesh;
    Diagnostics diags;
    EXPECT_FALSE(mesh.loadBaked(bytes, c.key, {}, "levels/level4.navmesh", diags));
    // Exactly one diagnostic, for the first fault found; ASSERT because the next line takes
    // element 0.
    ASSERT_EQ(diags.count(), 1u) << diags.format();
    const Diagnostic& d = diags.all()[0];
    EXPECT_EQ(d.file, "levels/level4.navmesh");
    EXPECT_EQ(d.line, 0) << "a binary file has no lines";
    EXPECT_NE(d.message.find(c.reason), std::string::npos) << d.message;
    EXPECT_EQ(d.where, c.where);
    EXPECT_EQ(d.field, c.field);
    // A refused file leaves the mesh unbuilt, and a query on it answers with nothing.
    EXPECT_FALSE(mesh.isBuilt());
    EXPECT_FALSE(mesh.nearestPoint({0, 0, 0}));
  }
}

TEST(NavBake, DamageBehindAValidChecksumNeverReachesAQuery) {
  // Single bytes of the tile data changed and the checksum made to match: each file is
  // refused or, where the change is harmless, loads and answers queries (the sanitizers
  // catch any read outside the tile).
  NavMesh built;
  const std::vector<std::uint8_t> good = bakedGroundWithWall(built);
  // A fixed seed: the standard lays down this generator's sequence, so a failing round comes back
  // on the next run.
  std::mt19937 random(7);
  int refused = 0;
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::uint8_t> bytes = good;
    // From byte 40 to the last one, so the file's own header stays whole apart from the checksum.
    const size_t at = 40 + random() % (bytes.size() - 40);
    // This may draw the value already there; the file is then unchanged and loads.
    bytes[at] = static_cast<std::uint8_t>(random());
    resum(bytes);
    NavMesh mesh;
    if (!mesh.loadBaked(bytes, kKey, {})) {
      ++refused;
      continue;
    }
    mesh.nearestPoint({3, 0, 3});
    mesh.findPath({-5, 0, 0}, {5, 0, 0});
  }
  // Shows that some damage got as far as the tile checks and was caught there.
  EXPECT_GT(refused, 0);
}

// ---- a scene with a baked file beside it -------------------------------------------

struct BakedScene : CoreFixture {
  std::filesystem::path dir;
  // Read when the scene is set up, not in the constructor, so a test can point it at another
  // fixture's file before load(). The same holds for wall.
  std::filesystem::path file;
  bool wall = true;
  BakedScene() {
    static int made = 0;
    // The process id keeps parallel test runs apart, the counter keeps fixtures within one process
    // apart.
    dir = std::filesystem::temp_directory_path() /
          ("sf-navbake-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "s.navmesh";
    addScene("s", [this](Scene& s) {
      s.navigation = NavigationRequest{};
      s.navigation->bakedFile = file.string();
      box(placed(s, "Ground", {0, -0.5f, 0}), {20, 1, 20});
      if (wall) box(placed(s, "Wall", {0, 1, 0}), {2, 2, 6});
    });
  }
  // Removes only this fixture's own folder. A file borrowed from another fixture stays, but goes
  // with its owner, which must therefore live longer.
  ~BakedScene() { std::filesystem::remove_all(dir); }
  const NavMesh* load() {
    start("s");
    return rt.scene()->system<NavigationSystem>().mesh();
  }
};

TEST(NavBake, ASceneUsesItsBakedFileAndBuildsWhenItIsMissingOrStale) {
  BakedScene t;
  // Missing: built, and said once in the notes, not in the log that traces show.
  ASSERT_TRUE(t.load());
  ASSERT_EQ(t.rt.log().notes().size(), 1u);
  EXPECT_NE(t.rt.log().notes()[0].find("built at load"), std::string::npos);
  EXPECT_NE(t.rt.log().notes()[0].find("no baked file"), std::string::npos);
  EXPECT_TRUE(t.rt.log().entries().empty());
  // load() starts the scene a second time, which serves as the reload.
  const std::vector<Vec3> builtPath = t.load()->findPath({-5, 0, 0}, {5, 0, 0});
  EXPECT_EQ(t.rt.log().notes().size(), 1u) << "a reload takes the mesh it already has";

  // Baked: a fresh runtime loads it without building.
  std::string summary;
  Diagnostics diags;
  ASSERT_EQ(NavigationSystem::bake(*t.rt.scene(), t.file, summary, diags),
            NavigationSystem::BakeResult::Written)
      << diags.format();
  // Nothing has changed since the first bake, so the file is left as it is.
  EXPECT_EQ(NavigationSystem::bake(*t.rt.scene(), t.file, summary, diags),
            NavigationSystem::BakeResult::UpToDate);
  EXPECT_TRUE(diags.empty()) << diags.format();
  {
    BakedScene fresh;
    fresh.file = t.file;
    ASSERT_TRUE(fresh.load());
    EXPECT_TRUE(fresh.rt.log().notes().empty());
    EXPECT_EQ(fresh.load()->findPath({-5, 0, 0}, {5, 0, 0}), builtPath);
  }
  // Stale: the wall is gone, so the key differs; the file is not used.
  {
    BakedScene stale;
    stale.file = t.file;
    stale.wall = false;
    ASSERT_TRUE(stale.load());
    ASSERT_EQ(stale.rt.log().notes().size(), 1u);
    EXPECT_NE(stale.rt.log().notes()[0].find("other geometry"), std::string::npos);
    EXPECT_NE(stale.load()->findPath({-5, 0, 0}, {5, 0, 0}), builtPath) << "straight through";
  }
  // Not a regular file: refused without reading.
  {
    BakedScene odd;
    odd.file = odd.dir;
    ASSERT_TRUE(odd.load());
    ASSERT_EQ(odd.rt.log().notes().size(), 1u);
    EXPECT_NE(odd.rt.log().notes()[0].find("not a regular file"), std::string::npos);
  }
}

TEST(NavBake, ADamagedBakedFileIsNamedWithTheByteAtFault) {
  BakedScene baker;
  ASSERT_TRUE(baker.load());
  std::string summary;
  Diagnostics diags;
  ASSERT_EQ(NavigationSystem::bake(*baker.rt.scene(), baker.file, summary, diags),
            NavigationSystem::BakeResult::Written)
      << diags.format();
  std::vector<char> bytes;
  {
    std::ifstream in(baker.file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 100u);
  // One flipped bit in the tile data, with the stored checksum left as it was.
  bytes[bytes.size() / 2] ^= 0x40;
  {
    // The block closes the stream, so the bytes are on file before the next scene reads them.
    std::ofstream out(baker.file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  BakedScene damaged;
  damaged.file = baker.file;
  ASSERT_TRUE(damaged.load()) << "built instead";
  ASSERT_EQ(damaged.rt.log().notes().size(), 1u);
  EXPECT_EQ(damaged.rt.log().notes()[0],
            "navigation mesh of scene s built at load: " + baker.file.string() +
                ": byte 32, field 'checksum': the file is damaged (checksum) (streetfall bake "
                "writes it)");
  EXPECT_TRUE(damaged.rt.log().entries().empty());
}

// A level that shuts its gate and sends a crate off before its agents first need the mesh.
struct GatedScene : CoreFixture {
  std::filesystem::path file;
  GatedScene(const std::filesystem::path& baked, std::vector<std::string> shown,
             std::vector<std::string> hidden)
      : file(baked) {
    addScene("s", [this, shown, hidden](Scene& s) {
      s.navigation = NavigationRequest{};
      s.navigation->bakedFile = file.string();
      s.navigation->bakeShown = shown;
      s.navigation->bakeHidden = hidden;
      box(placed(s, "Ground", {0, -0.5f, 0}), {20, 1, 20});
      SceneObject& gate = placed(s, "Gate", {0, 1, 0});
      box(gate, {2, 2, 6});
      // Hidden at load, so a bake of the scene as it stands would leave the gap open.
      gate.setActive(false);
      box(placed(s, "Crate", {5, 0.5f, 5}), {1, 1, 1});
    });
  }
  /// The mesh as the level first needs it: the gate shut, the crate gone.
  const NavMesh* play() {
    start("s");
    rt.scene()->findPath("Gate")->setActive(true);
    rt.scene()->findPath("Crate")->setActive(false);
    // Asked for last: the gate and the crate must be in place before the mesh is first wanted.
    return rt.scene()->system<NavigationSystem>().mesh();
  }
};

TEST(NavBake, ABakeTakesTheLevelAsItsAgentsFirstFindIt) {
  BakedScene where;  // for its folder
  struct Case {
    const char* name;
    std::vector<std::string> shown, hidden;
    bool used;  // whether the level takes the baked file
  };
  // The level plays with the gate in and the crate out. The first bake has both wrong, the second
  // still holds the crate, so their keys differ from the level's; only the third matches.
  const Case cases[] = {
      {"as loaded", {}, {}, false},
      {"only the gate", {"Gate"}, {}, false},
      {"as the level has it", {"Gate"}, {"Crate"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(where.file);
    {
      // The baker only starts the scene and does not play it, so the two lists alone must bring
      // about the state that play() reaches.
      GatedScene baker(where.file, c.shown, c.hidden);
      baker.start("s");
      std::string summary;
      Diagnostics diags;
      ASSERT_EQ(NavigationSystem::bake(*baker.rt.scene(), where.file, summary, diags),
                NavigationSystem::BakeResult::Written)
          << diags.format();
    }
    GatedScene level(where.file, c.shown, c.hidden);
    ASSERT_TRUE(level.play());
    // No note means that the baked file was taken.
    EXPECT_EQ(level.rt.log().notes().empty(), c.used)
        << (level.rt.log().notes().empty() ? "" : level.rt.log().notes()[0]);
  }

  // A path that names no object fails the bake, and the error gives the list and the path at
  // fault.
  GatedScene typo(where.file, {"Gates"}, {});
  typo.start("s");
  std::string summary;
  Diagnostics diags;
  EXPECT_EQ(NavigationSystem::bake(*typo.rt.scene(), where.file, summary, diags),
            NavigationSystem::BakeResult::Failed);
  EXPECT_EQ(diags.formatOneLine(), "navigation.bakeShown: no object at 'Gates'");
}

}  // namespace
}  // namespace sf::test
