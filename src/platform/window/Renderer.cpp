/*
 * Draws a DrawList with OpenGL and reads the finished frame back for PNG output. `init` needs a
 * current context: it compiles three shader programs, packs the unit meshes into one vertex and
 * one index buffer, and uploads the font's pixels as a texture. Each `draw` then sorts the items
 * into per-mesh instance lists and paints in a fixed order: opaque primitives, translucent ones,
 * the grid, overlay lines, and the user interface last. The CPU lists and GPU buffers in `Impl`
 * are reused from frame to frame and grow when a frame needs more. `readPixels` takes what `draw`
 * left in the back buffer, so it belongs before the buffers are swapped, and `writePng` encodes
 * such rows.
 */
#include "platform/window/Renderer.h"

#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/OutputFile.h"
#include "platform/window/FontAtlas.h"
#include "platform/window/Gl.h"

namespace sf {

namespace {

// Lit per vertex: the primitives' faces are flat or finely cut, and a software renderer pays
// for every instruction per pixel.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
out vec4 vColor;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  mat3 m = mat3(aModel);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-8))));
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 lit = aColor.rgb * (uAmbient * mix(0.7, 1.0, sky) + (1.0 - uAmbient) * diffuse * uLightColor);
  float fog = clamp((length(world.xyz - uEye) - 60.0) / 140.0, 0.0, 0.6);
  vColor = vec4(mix(lit, uFogColor, fog), aColor.a);
  gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Lines get neither light nor fog, so the grid and the overlay keep the colours they are given at
// any distance.
const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Positions arrive in pixels from the top left with y down, and clip space runs from -1 to 1 with
// y up, hence the flip. On a 1280 x 720 screen the point (320, 180) becomes (-0.5, 0.5).
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// A negative u marks a solid shape that ignores the atlas. Otherwise the atlas's red channel is
// the glyph's coverage and scales the alpha. This lets rectangles and text share one draw call.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  float coverage = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
  fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

struct MeshVertex {
  Vec3 position, normal;
};
struct Instance {
  // Fills five vec4 attributes, locations 2 to 6: the matrix's four columns, then the colour. The
  // pointers set in `draw` follow this layout, so a field added or moved here must be matched
  // there.
  Mat4 model;
  Vec4 color;
};
struct LineVertex {
  Vec3 position;
  Vec4 color;
};
struct UiVertex {
  Vec2 position, uv;
  Vec4 color;
};

// Meshes in the one vertex buffer, unit sized (bounding box 1 x 1 x 1, centred).
enum Mesh { kBox, kSphere, kCylinder, kPlane, kCapsuleEnd, kMeshCount };

// Returns the shader name even when compiling fails; the failure shows only as text in `error`.
// Success leaves `error` alone, so a message from an earlier shader survives.
GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
#ifdef __EMSCRIPTEN__
  // The same shaders in OpenGL ES 3.0's dialect: its own version line, and a precision.
  const char* parts[] = {"#version 300 es\nprecision highp float;\n",
                         std::strchr(source, '\n') + 1};
  // GL joins the two strings into one source. The second starts after the first newline, so each
  // shader text must open with its version line, with nothing before it.
  glShaderSource(s, 2, parts, nullptr);
#else
  glShaderSource(s, 1, &source, nullptr);
#endif
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::array<char, 1024> log{};
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("shader: ") + log.data();
  }
  return s;
}

GLuint program(const char* vs, const char* fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here and goes away with its program, so the
  // caller has just one name to keep.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  // A shader that failed to compile makes the link fail as well; its log says more, so it is not
  // overwritten.
  if (!ok && error.empty()) error = "shader program did not link";
  return p;
}

// Each face has four vertices of its own, because a corner shared by three faces would need three
// normals: 24 vertices and 36 indices. For axis 0 and sign 1 the centre is (0.5, 0, 0) and the
// first corner (0.5, -0.5, -0.5). `u` and `w` do not flip with the sign, so opposite faces wind in
// opposite directions, which works because `draw` turns culling off.
void addBox(std::vector<MeshVertex>& v, std::vector<std::uint32_t>& idx) {
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n{0.0f};
      n[axis] = static_cast<float>(sign);
      Vec3 u{0.0f}, w{0.0f};
      u[(axis + 1) % 3] = 0.5f;
      w[(axis + 2) % 3] = 0.5f;
      // Indices count from the start of the shared vertex list, not from this mesh, so the base is
      // taken before anything is pushed. The other mesh builders do the same.
      auto base = static_cast<std::uint32_t>(v.size());
      Vec3 c = n * 0.5f;
      v.push_back({c - u - w, n});
      v.push_back({c + u - w, n});
      v.push_back({c + u + w, n});
      v.push_back({c - u + w, n});
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// Builds rows of points from the top pole (phi 0) down to the bottom one. Each row repeats its
// first point at the end, so `a + 1` never has to wrap around. With 12 rings and 20 segments that
// is 13 * 21 = 273 vertices and 1440 indices. At the poles a row shrinks to one point, and one
// triangle of each pair there has no area.
void addSphereOf(int rings, int segments, std::vector<MeshVertex>& v,
                 std::vector<std::uint32_t>& idx) {
  auto base = static_cast<std::uint32_t>(v.size());
  for (int r = 0; r <= rings; ++r) {
    float phi = glm::pi<float>() * static_cast<float>(r) / rings;
    for (int s = 0; s <= segments; ++s) {
      float theta = glm::two_pi<float>() * static_cast<float>(s) / segments;
      Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      v.push_back({n * 0.5f, n});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // A row is `segments + 1` points long. With 20 segments, ring 1 and segment 2 give a = 23
      // and b = 44, the point right below it.
      std::uint32_t a = base + static_cast<std::uint32_t>(r * (segments + 1) + s);
      std::uint32_t b = a + segments + 1;
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

void addSphere(std::vector<MeshVertex>& v, std::vector<std::uint32_t>& idx) {
  addSphereOf(12, 20, v, idx);
}

// The round ends of capsules (figures' limbs, tracers): small on screen, so coarser.
void addCapsuleEnd(std::vector<MeshVertex>& v, std::vector<std::uint32_t>& idx) {
  addSphereOf(6, 10, v, idx);
}

// The side comes first, as bottom and top pairs with outward normals, then two caps with rim
// points of their own, since a cap's normal points along y. Reusing the side's points would shade
// the edge as if it were rounded.
void addCylinder(std::vector<MeshVertex>& v, std::vector<std::uint32_t>& idx) {
  constexpr int kSegments = 20;
  auto base = static_cast<std::uint32_t>(v.size());
  for (int s = 0; s <= kSegments; ++s) {
    float theta = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
    Vec3 n{std::cos(theta), 0.0f, std::sin(theta)};
    v.push_back({n * 0.5f + Vec3{0.0f, -0.5f, 0.0f}, n});
    v.push_back({n * 0.5f + Vec3{0.0f, 0.5f, 0.0f}, n});
  }
  for (int s = 0; s < kSegments; ++s) {
    std::uint32_t a = base + static_cast<std::uint32_t>(s * 2);
    idx.insert(idx.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  }
  for (float y : {-0.5f, 0.5f}) {
    auto centre = static_cast<std::uint32_t>(v.size());
    // Turns the cap's height of -0.5 or 0.5 into a unit normal pointing down or up.
    Vec3 n{0.0f, y * 2.0f, 0.0f};
    v.push_back({Vec3{0.0f, y, 0.0f}, n});
    for (int s = 0; s <= kSegments; ++s) {
      float theta = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
      v.push_back({Vec3{std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f}, n});
    }
    for (int s = 0; s < kSegments; ++s) {
      auto a = centre + 1 + static_cast<std::uint32_t>(s);
      idx.insert(idx.end(), {centre, a, a + 1});
    }
  }
}

// The square lies at y = 0, so an item's `size.y` does not change its shape. Its one normal points
// up, and the underside is lit with it too.
void addPlane(std::vector<MeshVertex>& v, std::vector<std::uint32_t>& idx) {
  auto base = static_cast<std::uint32_t>(v.size());
  Vec3 n = math::kUp;
  v.push_back({{-0.5f, 0.0f, -0.5f}, n});
  v.push_back({{0.5f, 0.0f, -0.5f}, n});
  v.push_back({{0.5f, 0.0f, 0.5f}, n});
  v.push_back({{-0.5f, 0.0f, 0.5f}, n});
  idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Scales, then rotates, then moves: multiplying a column stretches the mesh along its own axis
// before the rotation applies. The mesh shader depends on this form, since it divides normals by
// the squared column lengths to undo the stretch. Shear put in here would break its lighting.
Mat4 placement(const Vec3& position, const Quat& rotation, const Vec3& size) {
  Mat4 m = glm::mat4_cast(rotation);
  m[0] *= size.x;
  m[1] *= size.y;
  m[2] *= size.z;
  m[3] = Vec4{position, 1.0f};
  return m;
}

}  // namespace

// The GL names stay 0 until `init` creates the objects; the destructor relies on that.
struct Renderer::Impl {
  GLuint meshProgram = 0, lineProgram = 0, uiProgram = 0;
  GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0;
  GLuint lineVao = 0, lineVbo = 0, gridVbo = 0, gridVao = 0;
  GLuint uiVao = 0, uiVbo = 0, atlas = 0;
  GLsizei gridCount = 0;
  // Uniform locations, looked up once.
  GLint uMeshViewProjection = -1, uLightDirection = -1, uLightColor = -1, uAmbient = -1, uEye = -1,
        uFogColor = -1, uLineViewProjection = -1, uScreen = -1, uAtlas = -1;
  // Where each mesh starts in the shared index buffer and how long it is, counted in indices, not
  // bytes.
  std::array<GLsizei, kMeshCount> first{}, count{};
  std::array<std::vector<Instance>, kMeshCount> instances;
  // Translucent primitives (blob shadows), drawn after the opaque ones.
  std::array<std::vector<Instance>, kMeshCount> translucent;
  std::vector<LineVertex> lines;
  std::vector<UiVertex> ui;
  // Room in the GPU buffers, counted in elements. It only grows, and a buffer is allocated anew
  // only when a frame exceeds it.
  size_t instanceCapacity = 0, lineCapacity = 0, uiCapacity = 0;
  // Not owned. `text` reads glyph metrics from it in every frame, so the font must outlive the
  // drawing, not just `init`.
  const FontAtlas* font = nullptr;

  // The local `instances` hides the member of that name: any alpha below 1 sends the whole item to
  // the translucent lists.
  void addItem(const DrawItem& item) {
    auto& instances = item.color.a < 1.0f ? translucent : this->instances;
    switch (item.shape) {
      case DrawShape::Box:
        instances[kBox].push_back({placement(item.position, item.rotation, item.size), item.color});
        break;
      case DrawShape::Sphere:
        instances[kSphere].push_back(
            {placement(item.position, item.rotation, item.size), item.color});
        break;
      case DrawShape::Cylinder:
        instances[kCylinder].push_back(
            {placement(item.position, item.rotation, item.size), item.color});
        break;
      case DrawShape::Plane:
        instances[kPlane].push_back(
            {placement(item.position, item.rotation, item.size), item.color});
        break;
      case DrawShape::Capsule: {
        // A cylinder between two spheres of the capsule's radius.
        float d = std::min(item.size.x, item.size.z);
        // `size.y` is the height with both round ends included. A size of (0.4, 1.8, 0.4) gives d
        // = 0.4, a body of 1.4 and ends centred 0.7 from the middle, and 0.7 + 0.2 is half of 1.8.
        // When the height is no more than `d`, the body is 0 and both ends fall on the same
        // centre.
        float body = std::max(item.size.y - d, 0.0f);
        Vec3 up = item.rotation * Vec3{0.0f, body * 0.5f, 0.0f};
        instances[kCylinder].push_back(
            {placement(item.position, item.rotation, Vec3{item.size.x, body, item.size.z}),
             item.color});
        // The ends are whole spheres with the cylinder's x and z sizes, so their widest ring meets
        // its rim.
        for (Vec3 end : {item.position + up, item.position - up})
          instances[kCapsuleEnd].push_back(
              {placement(end, item.rotation, Vec3{item.size.x, d, item.size.z}), item.color});
        break;
      }
    }
  }

  // Appends two triangles, six vertices, as the interface is drawn without indices. `a` is the top
  // left corner, `b` the top right, `d` the bottom left and `e` the bottom right.
  void quad(const ScreenRect& r, Vec2 uv0, Vec2 uv1, const Vec4& c) {
    UiVertex a{{r.x, r.y}, uv0, c}, b{{r.x + r.w, r.y}, {uv1.x, uv0.y}, c};
    UiVertex d{{r.x, r.y + r.h}, {uv0.x, uv1.y}, c}, e{{r.x + r.w, r.y + r.h}, uv1, c};
    ui.insert(ui.end(), {a, b, e, a, e, d});
  }

  /// Draws the item's text in its rectangle, wrapped at spaces to the rectangle's width, the
  /// lines centred vertically as a block.
  void text(const UiItem& item) {
    const float scale = item.textSize / FontAtlas::kBakedHeight;
    const float pad = item.textSize * 0.25f;
    // At least one text size wide, so a rectangle narrower than its padding does not give a zero
    // or negative width.
    const float maxWidth = std::max(item.rect.w - 2.0f * pad, item.textSize);
    const float lineHeight = item.textSize * 1.2f;
    std::string_view all = item.text;
    // Swallows the spaces and newlines after a line's end, so that none of them opens the next
    // line and shifts it.
    auto skipSpaces = [&](size_t i) {
      while (i < all.size() && (all[i] == ' ' || all[i] == '\n')) ++i;
      return i;
    };
    int lines = 0;
    // A first pass that only counts lines, since the block's height must be known before the first
    // baseline. It has to break exactly as the drawing loop below does, or the block sits off
    // centre. Both loops end because `lineEnd` and `skipSpaces` together move past `i`.
    for (size_t i = 0; i < all.size();
         i = skipSpaces(font->lineEnd(all, i, item.textSize, maxWidth)))
      ++lines;
    // The middle of the rectangle, moved up by half the spacing of the extra lines and down by
    // half of ascent plus the negative descent. With y 100, height 60, text size 24, ascent 44 and
    // descent -12, one line gets 130 + 8 = 138. Two lines get 123.6 and 152.4.
    float baseline = item.rect.y + item.rect.h * 0.5f -
                     (static_cast<float>(lines) - 1.0f) * lineHeight * 0.5f +
                     (font->ascent() + font->descent()) * 0.5f * scale;
    for (size_t i = 0; i < all.size();) {
      size_t end = font->lineEnd(all, i, item.textSize, maxWidth);
      std::string_view line = all.substr(i, end - i);
      float width = font->measure(line, item.textSize);
      float x = item.rect.x;
      // Centring uses the rectangle's full width; only left and right alignment keep the pad from
      // the edge.
      if (item.align == TextAlignment::Center)
        x += (item.rect.w - width) * 0.5f;
      else if (item.align == TextAlignment::Right)
        x += item.rect.w - width - pad;
      else
        x += pad;
      for (size_t k = 0; k < line.size();) {
        // `nextCodepoint` moves `k` on, which is why the loop has no step of its own.
        const FontAtlas::Glyph& g = font->glyph(FontAtlas::nextCodepoint(line, k));
        ScreenRect r{x + g.min.x * scale, baseline + g.min.y * scale, (g.max.x - g.min.x) * scale,
                     (g.max.y - g.min.y) * scale};
        // A glyph without width adds no quad but still moves the pen.
        if (r.w > 0.0f) quad(r, g.uvMin, g.uvMax, item.color);
        x += g.advance * scale;
      }
      baseline += lineHeight;
      i = skipSpaces(end);
    }
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Needs the context still current, so the owner must destroy the renderer first. Without a mesh
// program `init` made nothing and no GL call is due. After an `init` that stopped early, the names
// still 0 are ignored by the delete calls.
Renderer::~Renderer() {
  Impl& m = *impl_;
  if (!m.meshProgram) return;
  glDeleteProgram(m.meshProgram);
  glDeleteProgram(m.lineProgram);
  glDeleteProgram(m.uiProgram);
  GLuint buffers[] = {m.meshVbo, m.meshIbo, m.instanceVbo, m.lineVbo, m.gridVbo, m.uiVbo};
  glDeleteBuffers(6, buffers);
  GLuint arrays[] = {m.meshVao, m.lineVao, m.gridVao, m.uiVao};
  glDeleteVertexArrays(4, arrays);
  glDeleteTextures(1, &m.atlas);
}

// `error` must be empty on entry, because any text in it counts as a failed shader. Keeps a
// pointer to `font`.
bool Renderer::init(const FontAtlas& font, std::string& error) {
  Impl& m = *impl_;
  m.font = &font;
  m.meshProgram = program(kMeshVertex, kMeshFragment, error);
  m.lineProgram = program(kLineVertex, kLineFragment, error);
  m.uiProgram = program(kUiVertex, kUiFragment, error);
  // One check covers all three programs, as each failure leaves its text in `error`.
  if (!error.empty()) return false;
  m.uMeshViewProjection = glGetUniformLocation(m.meshProgram, "uViewProjection");
  m.uLightDirection = glGetUniformLocation(m.meshProgram, "uLightDirection");
  m.uLightColor = glGetUniformLocation(m.meshProgram, "uLightColor");
  m.uAmbient = glGetUniformLocation(m.meshProgram, "uAmbient");
  m.uEye = glGetUniformLocation(m.meshProgram, "uEye");
  m.uFogColor = glGetUniformLocation(m.meshProgram, "uFogColor");
  m.uLineViewProjection = glGetUniformLocation(m.lineProgram, "uViewProjection");
  m.uScreen = glGetUniformLocation(m.uiProgram, "uScreen");
  m.uAtlas = glGetUniformLocation(m.uiProgram, "uAtlas");

  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Records the range of indices a builder appends. The box takes 0 to 35, so the sphere starts at
  // 36 and the cylinder at 36 + 1440 = 1476.
  auto mesh = [&](Mesh which, void (*add)(std::vector<MeshVertex>&, std::vector<std::uint32_t>&)) {
    size_t start = indices.size();
    add(vertices, indices);
    m.first[which] = static_cast<GLsizei>(start);
    m.count[which] = static_cast<GLsizei>(indices.size() - start);
  };
  mesh(kBox, addBox);
  mesh(kSphere, addSphere);
  mesh(kCylinder, addCylinder);
  mesh(kPlane, addPlane);
  mesh(kCapsuleEnd, addCapsuleEnd);

  glGenVertexArrays(1, &m.meshVao);
  // The vertex array remembers the attribute setup and the index buffer bound below, so `draw`
  // needs to bind only this to get them back.
  glBindVertexArray(m.meshVao);
  glGenBuffers(1, &m.meshVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.meshVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glGenBuffers(1, &m.meshIbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.meshIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &m.instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
  // A divisor of 1 moves these attributes on once per instance instead of once per vertex. Their
  // pointers are left to `draw`, because they change with each mesh.
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(2 + i);
    glVertexAttribDivisor(2 + i, 1);
  }

  // The ground grid: 1 m lines over 100 m, every tenth one stronger.
  std::vector<LineVertex> grid;
  for (int i = -50; i <= 50; ++i) {
    float f = static_cast<float>(i);
    Vec4 c = i % 10 == 0 ? Vec4{0.1f, 0.1f, 0.12f, 0.35f} : Vec4{0.1f, 0.1f, 0.12f, 0.15f};
    // Lifted 1 cm, so the lines do not flicker against a ground surface at height 0.
    grid.push_back({{f, 0.01f, -50.0f}, c});
    grid.push_back({{f, 0.01f, 50.0f}, c});
    grid.push_back({{-50.0f, 0.01f, f}, c});
    grid.push_back({{50.0f, 0.01f, f}, c});
  }
  m.gridCount = static_cast<GLsizei>(grid.size());
  // Applies to whichever vertex array and array buffer are bound, so both must be bound before
  // each call.
  auto lineLayout = [] {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));
  };
  glGenVertexArrays(1, &m.gridVao);
  glBindVertexArray(m.gridVao);
  glGenBuffers(1, &m.gridVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.gridVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(LineVertex)),
               grid.data(), GL_STATIC_DRAW);
  lineLayout();
  glGenVertexArrays(1, &m.lineVao);
  glBindVertexArray(m.lineVao);
  glGenBuffers(1, &m.lineVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.lineVbo);
  lineLayout();

  glGenVertexArrays(1, &m.uiVao);
  glBindVertexArray(m.uiVao);
  glGenBuffers(1, &m.uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  glGenTextures(1, &m.atlas);
  glBindTexture(GL_TEXTURE_2D, m.atlas);
  // The atlas rows are single bytes without padding; an alignment of 1 holds for any `kSize`, not
  // just multiples of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED,
               GL_UNSIGNED_BYTE, font.pixels().data());
  // The default minifying filter expects mipmaps, and without them the texture would be incomplete
  // and unusable. This one needs the base image alone.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  for (auto& v : m.instances) v.reserve(1024);
  for (auto& v : m.translucent) v.reserve(256);
  m.lines.reserve(8192);
  m.ui.reserve(8192);
  return true;
}

void Renderer::draw(const DrawList& list) {
  Impl& m = *impl_;
  glViewport(0, 0, list.width, list.height);
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // No face culling: the primitives are few, and their windings need not agree.
  glDisable(GL_CULL_FACE);
  // Colour blends; alpha accumulates coverage so a read-back frame stays opaque. The
  // primitives are opaque and draw without blending (cheaper on a software renderer).
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);

  const Mat4 viewProjection = list.camera.projection * list.camera.view;

  // Lit primitives, one instanced call per mesh: the opaque ones, then the translucent ones
  // blended over them without writing depth.
  for (auto& v : m.instances) v.clear();
  for (auto& v : m.translucent) v.clear();
  for (const DrawItem& item : list.items) m.addItem(item);
  // Both groups share one instance buffer, so it must have room for their sum.
  size_t total = 0;
  for (auto& v : m.instances) total += v.size();
  for (auto& v : m.translucent) total += v.size();
  glUseProgram(m.meshProgram);
  glUniformMatrix4fv(m.uMeshViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(m.uLightDirection, 1, glm::value_ptr(list.light.direction));
  glUniform3fv(m.uLightColor, 1, glm::value_ptr(list.light.color));
  glUniform1f(m.uAmbient, list.light.ambient);
  glUniform3fv(m.uEye, 1, glm::value_ptr(list.camera.position));
  glUniform3fv(m.uFogColor, 1, glm::value_ptr(list.clearColor));
  glBindVertexArray(m.meshVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
  // Doubling leaves headroom: a first frame of 300 instances allocates 600, and nothing is
  // allocated again until a frame has more than that.
  if (total > m.instanceCapacity) {
    m.instanceCapacity = total * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.instanceCapacity * sizeof(Instance)),
                 nullptr, GL_STREAM_DRAW);
  }
  // Counts instances across both calls of `drawInstances`, so the translucent ones land after the
  // opaque ones and do not overwrite data a draw call has yet to use.
  size_t offset = 0;
  auto drawInstances = [&](const std::array<std::vector<Instance>, kMeshCount>& sets) {
    for (int mesh = 0; mesh < kMeshCount; ++mesh) {
      const auto& v = sets[mesh];
      if (v.empty()) continue;
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(Instance)),
                      static_cast<GLsizeiptr>(v.size() * sizeof(Instance)), v.data());
      // OpenGL 3.3 cannot start a draw at a later instance, so the pointers are moved to the
      // mesh's first one instead. A matrix attribute takes four locations, one per column.
      for (int col = 0; col < 4; ++col)
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offset * sizeof(Instance) +
                                                      static_cast<size_t>(col) * sizeof(Vec4)));
      glVertexAttribPointer(
          6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<void*>(offset * sizeof(Instance) + offsetof(Instance, color)));
      // The index offset is in bytes: the sphere's first index, 36, becomes 144.
      glDrawElementsInstanced(
          GL_TRIANGLES, m.count[mesh], GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<size_t>(m.first[mesh]) * sizeof(std::uint32_t)),
          static_cast<GLsizei>(v.size()));
      offset += v.size();
    }
  };
  drawInstances(m.instances);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  // Translucent items are not sorted by distance: they blend mesh by mesh, and in list order
  // within a mesh.
  drawInstances(m.translucent);
  // Clearing obeys the depth mask too, so it must be back on before the next frame's `glClear`.
  glDepthMask(GL_TRUE);

  // The grid over the ground, then the overlay's lines over everything.
  glEnable(GL_BLEND);
  glUseProgram(m.lineProgram);
  glUniformMatrix4fv(m.uLineViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  if (list.grid) {
    // The grid is tested against depth, so primitives in front hide it, but it writes none itself.
    glDepthMask(GL_FALSE);
    glBindVertexArray(m.gridVao);
    glDrawArrays(GL_LINES, 0, m.gridCount);
    glDepthMask(GL_TRUE);
  }
  if (!list.lines.empty()) {
    m.lines.clear();
    for (const DrawLine& l : list.lines) {
      m.lines.push_back({l.from, l.color});
      m.lines.push_back({l.to, l.color});
    }
    // Without the depth test the overlay's lines show through whatever stands before them.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(m.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.lineVbo);
    if (m.lines.size() > m.lineCapacity) {
      m.lineCapacity = m.lines.size() * 2;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.lineCapacity * sizeof(LineVertex)),
                   nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(m.lines.size() * sizeof(LineVertex)), m.lines.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m.lines.size()));
  }

  // The user interface, in order, in one batch.
  glDisable(GL_DEPTH_TEST);
  // With depth testing off, a later item covers an earlier one, so the order of the list is the
  // stacking order. Solid shapes carry the uv of -1 that the fragment shader looks for.
  m.ui.clear();
  for (const UiItem& item : list.ui) {
    if (item.kind == UiKind::Rect)
      m.quad(item.rect, Vec2{-1.0f}, Vec2{-1.0f}, item.color);
    else if (item.kind == UiKind::Triangle)
      for (const Vec2& corner : item.corners) m.ui.push_back({corner, Vec2{-1.0f}, item.color});
    else
      m.text(item);
  }
  if (!m.ui.empty()) {
    glUseProgram(m.uiProgram);
    glUniform2f(m.uScreen, static_cast<float>(list.width), static_cast<float>(list.height));
    glUniform1i(m.uAtlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.atlas);
    glBindVertexArray(m.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
    if (m.ui.size() > m.uiCapacity) {
      m.uiCapacity = m.ui.size() * 2;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.uiCapacity * sizeof(UiVertex)),
                   nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m.ui.size() * sizeof(UiVertex)),
                    m.ui.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m.ui.size()));
  }
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
}

// Fills `rgb` with tightly packed rows from the top, resizing it to fit.
void Renderer::readPixels(int width, int height, std::vector<std::uint8_t>& rgb) const {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  rgb.resize(pixels * 3);
  // Read as RGBA, the one format every GL (WebGL 2 too) reads from the default framebuffer.
  std::vector<std::uint8_t> rows(pixels * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's rows run from the bottom.
  for (int y = 0; y < height; ++y) {
    // Row 0 of the result is GL's last row: at a height of 720, y = 0 reads row 719.
    const std::uint8_t* from = rows.data() + static_cast<size_t>(height - 1 - y) * width * 4;
    std::uint8_t* to = rgb.data() + static_cast<size_t>(y) * width * 3;
    // Copies red, green and blue, and steps over the alpha byte.
    for (int x = 0; x < width; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
  }
}

// `rgb` must hold width * height * 3 bytes, the top row first, as `readPixels` leaves them.
bool writePng(const std::string& file, int width, int height,
              const std::vector<std::uint8_t>& rgb, std::string* error) {
  // Encoded in memory and written as an output file: stb's own writer reports neither a
  // full disk nor a file it cannot replace.
  std::string png;
  // Captures nothing, so that it converts to the plain function pointer stb takes; the string
  // arrives through `to`. Appending keeps the result whole even if the data comes in several
  // pieces.
  auto append = [](void* to, void* data, int size) {
    static_cast<std::string*>(to)->append(static_cast<const char*>(data),
                                          static_cast<std::size_t>(size));
  };
  std::string why = "cannot encode the image";
  // The file is touched only after encoding succeeds. If encoding fails, the text already in `why`
  // is the reason reported.
  if (stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3) != 0 &&
      writeOutputFile(file, png, why))
    return true;
  if (error) *error = why;
  return false;
}

}  // namespace sf
