#include "engine/window/gl_renderer.h"

#include "engine/window/skinning.h"

#include <stb_image_write.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace dv {

namespace {

// Lights: the ambient light (the sky's from above, the ground's bounce from below, a share of
// it from the side so that faces the sun misses differ), the sun, and LIGHTS point lights
// fading to their range.
// Per vertex at the low level (the faces made by code are flat, so the sun looks the same),
// per pixel at the high level with a sun highlight. The number of point lights is built into
// each program: the software renderer runs a loop bounded by a uniform at full length for
// every vertex or pixel, even when no light is near.
const char* kLighting = R"(
uniform vec3 u_ambient;
uniform vec3 u_ground;
uniform vec3 u_side;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
#if LIGHTS > 0
uniform highp vec4 u_light_pos[LIGHTS];
uniform vec3 u_light_color[LIGHTS];
#endif
// `sun`: how much of the sun reaches p (its shadow map's say).
vec3 light_at(vec3 n, highp vec3 p, float sun) {
  vec3 light = mix(u_ground, u_ambient, 0.5 + 0.5 * n.y) * (1.0 + dot(n, u_side)) +
               u_sun_color * (sun * max(dot(n, -u_sun_dir), 0.0));
#if LIGHTS > 0
  for (int i = 0; i < LIGHTS; ++i) {
    highp vec3 d = u_light_pos[i].xyz - p;
    float dist = length(d);
    float fall = clamp(1.0 - dist / u_light_pos[i].w, 0.0, 1.0);
    light += u_light_color[i] * fall * fall * max(dot(n, d / max(dist, 0.0001)), 0.0);
  }
#endif
  return light;
}
)";

const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec3 a_normal0;
layout(location = 7) in vec3 a_normal1;
layout(location = 8) in vec3 a_normal2;
layout(location = 9) in vec4 a_color;
layout(location = 10) in vec4 a_emission;  // rgb added, a = 1 for unlit
layout(location = 11) in vec4 a_vertex_color;  // merged scenery's own colours, else white
#ifdef WINDOWS
layout(location = 12) in vec4 a_window;  // cell along a row of windows, lit colour factor
out vec4 v_window;
#endif
#ifdef SKINNED
layout(location = 13) in vec2 a_skin;  // bone, colour slot
uniform highp sampler2D u_bones;       // a row a figure: its bones' matrices, its slots' colours
#endif
uniform mat4 u_view_proj;
uniform mat4 u_view;
out float v_depth;
out vec4 v_color;
#ifdef PIXEL_LIGHTING
out vec3 v_normal;
out highp vec3 v_world;
out vec4 v_emission;
// The place in the sun's shadow map, moved off the surface along its normal so that a face
// does not shade itself.
out highp vec3 v_shadow;
uniform highp mat4 u_shadow_matrix;
uniform vec4 u_shadow_fade;
#else
out float v_fogged;
@LIGHTING@
#endif
void main() {
#ifdef WINDOWS
  v_window = a_window;
#endif
#ifdef SKINNED
  // The figure's row is its instance's first float; each bone three texels, the rows of its
  // matrix, then the slots' colours.
  int row = int(a_model0.x + 0.5);
  int b = 3 * int(a_skin.x + 0.5);
  highp vec4 r0 = texelFetch(u_bones, ivec2(b, row), 0);
  highp vec4 r1 = texelFetch(u_bones, ivec2(b + 1, row), 0);
  highp vec4 r2 = texelFetch(u_bones, ivec2(b + 2, row), 0);
  highp vec4 p = vec4(a_position, 1.0);
  vec4 world = vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
  vec3 n = vec3(dot(r0.xyz, a_normal), dot(r1.xyz, a_normal), dot(r2.xyz, a_normal));
  vec4 paint = texelFetch(u_bones, ivec2(SKIN_SLOTS + int(a_skin.y + 0.5), row), 0);
#else
  vec4 world = mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0);
  vec3 n = mat3(a_normal0, a_normal1, a_normal2) * a_normal;
  vec4 paint = a_color * a_vertex_color;
#endif
  v_depth = (u_view * world).z;
#ifdef PIXEL_LIGHTING
  v_normal = n;
  v_world = world.xyz;
  v_emission = a_emission;
  v_color = paint;
  v_shadow = (u_shadow_matrix * vec4(world.xyz + normalize(n) * u_shadow_fade.z, 1.0)).xyz;
#else
  bool lit = a_emission.a < 0.5;
  vec4 color = paint;
  vec3 rgb = lit ? color.rgb * light_at(normalize(n), world.xyz, 1.0) : color.rgb;
  v_color = vec4(rgb + a_emission.rgb, color.a);
  v_fogged = lit ? 1.0 : 0.0;
#endif
  gl_Position = u_view_proj * world;
}
)";

// Fog by view depth on lit surfaces; unlit ones (icons, markers, the minimap) keep their colour.
// Rows of windows are drawn by programs of their own: a discard anywhere in a program makes
// llvmpipe shade every fragment before its depth test.
const char* kMeshFragment = R"(
in float v_depth;
in vec4 v_color;
#ifdef WINDOWS
in vec4 v_window;
#endif
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, on
#ifdef PIXEL_LIGHTING
in vec3 v_normal;
in highp vec3 v_world;
in vec4 v_emission;
uniform highp vec3 u_camera;
uniform float u_specular;
in highp vec3 v_shadow;
uniform highp sampler2DShadow u_shadow;
uniform vec4 u_shadow_fade;  // fade start (view depth), 1 / its length, normal offset, a texel
@LIGHTING@
@DETAIL@
// The sun's share: four filtered comparisons (each of four texels) round the place, faded to
// full sun before the map's reach ends. A view without a map fades at once.
float sunlit() {
  float fade = clamp((v_depth - u_shadow_fade.x) * u_shadow_fade.y, 0.0, 1.0);
  float o = 0.75 * u_shadow_fade.w;
  float s = texture(u_shadow, vec3(v_shadow.xy + vec2(-o, -o), v_shadow.z)) +
            texture(u_shadow, vec3(v_shadow.xy + vec2(o, -o), v_shadow.z)) +
            texture(u_shadow, vec3(v_shadow.xy + vec2(-o, o), v_shadow.z)) +
            texture(u_shadow, vec3(v_shadow.xy + vec2(o, o), v_shadow.z));
  return mix(0.25 * s, 1.0, fade);
}
#else
in float v_fogged;
#endif
out vec4 o_color;
void main() {
  vec3 rgb = v_color.rgb;
#ifdef WINDOWS
  // The middle of each cell is glass, shaded or lit by the cell's hash; the wall shows between.
  if (v_window.y >= 0.0) {
    float across = abs(fract(v_window.x) - 0.5) / (0.5 * WINDOW_SHARE);
    if (across > 1.0) discard;
    float h = fract(sin(floor(v_window.x) * 12.9898) * 43758.5453);
    rgb *= h < 1.0 / 9.0 ? v_window.yzw : vec3(0.85 + 0.05 * floor(fract(h * 9.0) * 7.0));
#ifdef PIXEL_LIGHTING
    // A light frame round the glass and a bar down its middle, blurred once they are thinner
    // than a pixel so that they never shimmer.
    float fw = fwidth(across);
    float frame = max(smoothstep(0.86 - fw, 0.86 + fw, across),
                      1.0 - smoothstep(0.05 - fw, 0.05 + fw, across));
    rgb = mix(rgb, vec3(0.82, 0.8, 0.76), frame * clamp(1.5 - 8.0 * fw, 0.0, 1.0));
#endif
  }
#endif
#ifdef PIXEL_LIGHTING
  float fogged = 0.0;
  if (v_emission.a < 0.5) {
    vec3 n = normalize(v_normal);
    if (v_emission.a < -0.5) rgb *= detail(-v_emission.a, n, v_world);
    float sun = sunlit();
    rgb *= light_at(n, v_world, sun);
    vec3 h = normalize(normalize(u_camera - v_world) - u_sun_dir);
    rgb += (u_specular * sun) * u_sun_color * pow(max(dot(n, h), 0.0), 32.0);
    fogged = 1.0;
  }
  rgb += v_emission.rgb;
#else
  float fogged = v_fogged;
#endif
  if (u_fog.z * fogged > 0.5) {
    float f = clamp((u_fog.y - v_depth) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
    rgb = mix(u_fog_color, rgb, f);
  }
  o_color = vec4(rgb, v_color.a);
}
)";

// The sky, drawn after the opaque meshes at the far plane, so only pixels nothing covers are
// shaded: the fog's colour at the horizon (the far city fades into it) to the top colour
// overhead, the sun's disc and glow, and clouds of value noise on a plane high above, faded out
// towards the horizon where their cells would shrink below a pixel and shimmer.
// Value noise on a hash of arithmetic alone (a sine is a long polynomial on a software
// rasterizer), shared by the sky's clouds and the surfaces' detail.
const char* kNoise = R"(
float d_hash(highp vec2 p) {
  highp vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
float d_noise(highp vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(d_hash(i), d_hash(i + vec2(1.0, 0.0)), f.x),
             mix(d_hash(i + vec2(0.0, 1.0)), d_hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
)";

const char* kSkyVertex = R"(
uniform highp vec3 u_forward;
uniform highp vec3 u_right;
uniform highp vec3 u_up;
out highp vec3 v_dir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_dir = u_forward + u_right * p.x + u_up * p.y;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in highp vec3 v_dir;
uniform vec3 u_horizon;
uniform vec3 u_top;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_clouds;
out vec4 o_color;
@NOISE@
void main() {
  highp vec3 d = normalize(v_dir);
  float up = max(d.y, 0.0);
  vec3 rgb = mix(u_horizon, u_top, sqrt(up));
  float s = max(dot(d, -u_sun_dir), 0.0);
  float s4 = s * s * s * s;
  rgb += u_sun_color * (0.25 * s4 * s4 * s4 + 0.5 * pow(s, 200.0));
  if (d.y > 0.015 && u_clouds > 0.0) {
    highp vec2 p = d.xz / (d.y + 0.1) * 2.0;
    float c = 0.5 * d_noise(p) + 0.125;
#if CLOUD_OCTAVES > 1
    c += 0.25 * d_noise(p * 2.3 + 7.1) - 0.125;
#endif
    c = smoothstep(0.62 - 0.5 * u_clouds, 0.84 - 0.5 * u_clouds, c) * smoothstep(0.015, 0.2, d.y);
    vec3 cloud = mix(vec3(0.78, 0.8, 0.85), vec3(1.0), 0.5 + 0.5 * s);
    rgb = mix(rgb, cloud, 0.85 * c);
  }
  rgb = mix(rgb, u_sun_color * 1.6, smoothstep(0.9994, 0.9997, s));
  o_color = vec4(rgb, 1.0);
}
)";

// Fine detail of lit surfaces at the high level, as a factor on their colour: grain and patches
// on asphalt, slabs on paving, patches of lighter and darker grass, plaster and courses of
// brick on walls, furrowed bark and clumps of leaves. Lines are blurred by how far a pixel
// reaches across them (fwidth) and every pattern fades before it gets finer than a pixel, so
// none of it shimmers. A software rasterizer runs every branch for every pixel, so the kinds
// share two noise lookups and one grid, each kind choosing where they are read.
const char* kDetail = R"(
@NOISE@
vec3 detail(float kind, vec3 n, highp vec3 w) {
  highp vec2 g = w.xz;
  // Across an upright face and up it; on a trunk, the upright plane it faces most (the seams
  // run up it like its furrows); on a crown, a slanted plane that has no seam.
  highp vec2 u = vec2(dot(w.xz, vec2(-n.z, n.x)), w.y);
  highp vec2 t = abs(n.x) > abs(n.z) ? w.zy : w.xy;
  highp vec2 c = vec2(w.x - w.z, w.y - 0.5 * (w.x + w.z));
  highp vec2 p1 = kind < 1.5   ? g * 0.3
                  : kind < 3.5 ? g * 0.4
                  : kind < 4.5 ? u * vec2(1.3, 2.1)
                  : kind < 5.5 ? t * vec2(14.0, 1.5)
                               : c * 1.6;
  highp vec2 p2 = kind < 1.5   ? g * 6.0
                  : kind < 2.5 ? g * 5.0
                  : kind < 3.5 ? g * 7.0
                  : kind < 4.5 ? g * 3.0
                  : kind < 5.5 ? t * vec2(30.0, 9.0)
                               : c * 7.0;
  float n1 = d_noise(p1), n2 = d_noise(p2);
  float fine = clamp(1.0 - 3.0 * length(fwidth(g * 6.0)), 0.0, 1.0);
  float fine1 = clamp(1.0 - 2.0 * length(fwidth(p1)), 0.0, 1.0);
  float fine2 = clamp(1.0 - 2.0 * length(fwidth(p2)), 0.0, 1.0);
  // One grid: slabs of 1.5 m on paving, courses of brick up walls; 1 on its lines.
  bool slabs = kind < 2.5;
  highp vec2 b = u / vec2(0.5, 0.18);
  b.x += 0.5 * floor(b.y);
  highp vec2 q = slabs ? g / 1.5 : b;
  vec2 reach = fwidth(q);
  vec2 d = abs(fract(q) - 0.5);
  float edge = slabs ? 0.48 : 0.45;
  vec2 l = smoothstep(edge - reach, edge + reach, d) * (slabs ? vec2(1.0) : vec2(0.5, 1.0));
  float lines = max(l.x, l.y) * clamp(1.0 - (slabs ? 4.0 : 3.0) * max(reach.x, reach.y), 0.0, 1.0);
  if (kind < 1.5) return vec3(0.86 + 0.2 * n1 + 0.16 * (n2 - 0.5) * fine);  // asphalt
  if (kind < 2.5)  // paving: slabs, each a little different
    return vec3(0.95 + 0.08 * d_hash(floor(g / 1.5)) - 0.22 * lines + 0.06 * (n2 - 0.5) * fine);
  if (kind < 3.5) {  // grass
    float blade = (n2 - 0.5) * fine;
    return vec3(0.74 + 0.42 * n1 + 0.16 * blade, 0.8 + 0.32 * n1 + 0.14 * blade, 0.85 + 0.2 * n1);
  }
  // Walls: plaster, and courses of brick on the faces that stand upright.
  if (kind < 4.5)
    return abs(n.y) > 0.5 ? vec3(1.0 + 0.08 * (n2 - 0.5) * fine)
                          : vec3(0.97 + 0.06 * n1 - 0.12 * lines);
  if (kind < 5.5) {  // bark: furrows up the trunk, and grain
    float k = 0.88 + 0.4 * (smoothstep(0.35, 0.75, n1) - 0.45) * fine1 + 0.14 * (n2 - 0.5) * fine2;
    return vec3(k, k * 0.97, k * 0.94);
  }
  // Leaves: clumps of lighter and darker leaves, the undersides darker and the tops a little
  // yellower where the sky catches them.
  float k = 0.72 + 0.36 * n1 + 0.3 * (n2 - 0.5) * fine2 + 0.12 * n.y;
  return vec3(k * (1.0 + 0.06 * n.y), k, k * (0.92 - 0.05 * n.y));
}
)";

// The shared pieces of GLSL put in where a program names them.
std::string with_chunks(const char* body) {
  std::string s = body;
  auto at = s.find("@LIGHTING@");
  if (at != std::string::npos) s.replace(at, 10, kLighting);
  at = s.find("@DETAIL@");
  if (at != std::string::npos) s.replace(at, 8, kDetail);
  at = s.find("@NOISE@");
  if (at != std::string::npos) s.replace(at, 7, kNoise);
  return s;
}

const char* kParticleVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_center_size;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
uniform mat4 u_view;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
out float v_depth;
void main() {
  vec3 w = a_center_size.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_center_size.w;
  v_uv = a_corner;
  v_color = a_color;
  v_depth = (u_view * vec4(w, 1.0)).z;
  gl_Position = u_view_proj * vec4(w, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_depth;
uniform vec3 u_fog_color;
uniform vec3 u_fog;
out vec4 o_color;
void main() {
  float a = v_color.a * (1.0 - smoothstep(0.4, 1.0, length(v_uv)));
  if (a < 0.004) discard;
  vec3 rgb = v_color.rgb;
  if (u_fog.z > 0.5) {
    float f = clamp((u_fog.y - v_depth) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
    rgb = mix(u_fog_color, rgb, f);
  }
  o_color = vec4(rgb, a);
}
)";

// Per drawn mesh: model matrix (16), normal matrix (9), colour (4), emission and unlit flag (4).
constexpr GLuint kInstanceFirstAttribute = 2;

// The attributes' switches and divisors belong to the mesh's vertex array and never change:
// set the first time it is drawn. Only where the instances start moves from draw to draw.
void set_instance_attributes(std::size_t first_instance, bool first_time) {
  auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
  std::size_t base = first_instance * kInstanceFloats * sizeof(float);
  struct Part {
    GLint size;
    int offset;
  };
  // Four model columns, three normal columns, colour, emission.
  const Part parts[] = {{4, 0},  {4, 4},  {4, 8},  {4, 12}, {3, 16},
                        {3, 19}, {3, 22}, {4, 25}, {4, 29}};
  GLuint loc = kInstanceFirstAttribute;
  for (auto& p : parts) {
    if (first_time) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    glVertexAttribPointer(loc, p.size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + p.offset * sizeof(float)));
    ++loc;
  }
}

// Centre and size, then colour, of each particle from `first_quad` on.
void set_particle_attributes(std::size_t first_quad) {
  const std::size_t base = first_quad * kParticleFloats * sizeof(float);
  for (GLuint loc : {1u, 2u})
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(base + (loc - 1) * 4 * sizeof(float)));
}

}  // namespace

bool software_rasterizer(std::string_view renderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

std::unique_ptr<GlRenderer> GlRenderer::create(Runtime& runtime, bool gles, std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer(runtime, gles));
  if (!r->init(error)) return nullptr;
  r->scan(runtime.scene());
  return r;
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string* error) {
  const std::string vs = with_chunks(kMeshVertex), fs = with_chunks(kMeshFragment);
  for (int level : {0, 1})
    for (int lights = 0; lights <= kMaxPointLights; ++lights)
      for (int kind : {kPlain, kWindows, kSkinned}) {
        auto& mp = mesh_programs_[level][lights][kind];
        std::string defines = "#define LIGHTS " + std::to_string(lights) + "\n";
        if (level) defines += "#define PIXEL_LIGHTING\n";
        if (kind == kSkinned)
          defines += "#define SKINNED\n#define SKIN_SLOTS " + std::to_string(kSkinSlotTexel) + "\n";
        if (kind == kWindows) {
          // to_chars writes a point whatever the locale; GLSL reads no comma.
          char share[32];
          auto done =
              std::to_chars(share, share + sizeof share, kWindowShare, std::chars_format::fixed, 6);
          defines += "#define WINDOWS\n#define WINDOW_SHARE " + std::string(share, done.ptr) + "\n";
        }
        mp.program = gl::make_program(gles_, vs.c_str(), fs.c_str(), error, defines);
        if (!mp.program) return false;
        GLuint p = mp.program.id();
        mp.u = {glGetUniformLocation(p, "u_view_proj"),  glGetUniformLocation(p, "u_view"),
                glGetUniformLocation(p, "u_ambient"),    glGetUniformLocation(p, "u_ground"),
                glGetUniformLocation(p, "u_side"),       glGetUniformLocation(p, "u_sun_dir"),
                glGetUniformLocation(p, "u_sun_color"),  glGetUniformLocation(p, "u_camera"),
                glGetUniformLocation(p, "u_fog_color"),  glGetUniformLocation(p, "u_fog"),
                glGetUniformLocation(p, "u_specular"),   glGetUniformLocation(p, "u_light_pos"),
                glGetUniformLocation(p, "u_light_color"), glGetUniformLocation(p, "u_shadow_matrix"),
                glGetUniformLocation(p, "u_shadow_fade")};
        if (kind == kSkinned || level) {
          glUseProgram(p);
          if (kind == kSkinned)
            glUniform1i(glGetUniformLocation(p, "u_bones"), SkinnedFigures::kUnit);
          if (level) glUniform1i(glGetUniformLocation(p, "u_shadow"), ShadowMap::kUnit);
          glUseProgram(0);
        }
      }
  for (int level : {0, 1}) {
    auto& sp = sky_programs_[level];
    sp.program = gl::make_program(gles_, kSkyVertex, with_chunks(kSkyFragment).c_str(), error,
                                  level ? "#define CLOUD_OCTAVES 2\n" : "#define CLOUD_OCTAVES 1\n");
    if (!sp.program) return false;
    GLuint p = sp.program.id();
    sp.forward = glGetUniformLocation(p, "u_forward");
    sp.right = glGetUniformLocation(p, "u_right");
    sp.up = glGetUniformLocation(p, "u_up");
    sp.horizon = glGetUniformLocation(p, "u_horizon");
    sp.top = glGetUniformLocation(p, "u_top");
    sp.sun_dir = glGetUniformLocation(p, "u_sun_dir");
    sp.sun_color = glGetUniformLocation(p, "u_sun_color");
    sp.clouds = glGetUniformLocation(p, "u_clouds");
  }
  glUseProgram(0);
  if (!shadow_.init(gles_, SkinnedFigures::kUnit, error)) return false;
  empty_vao_ = gl::make_vertex_array();
  figures_.init();
  particle_program_ = gl::make_program(gles_, kParticleVertex, kParticleFragment, error);
  if (!particle_program_) return false;
  GLuint q = particle_program_.id();
  pu_ = {glGetUniformLocation(q, "u_view_proj"), glGetUniformLocation(q, "u_view"),
         glGetUniformLocation(q, "u_right"),     glGetUniformLocation(q, "u_up"),
         glGetUniformLocation(q, "u_fog_color"), glGetUniformLocation(q, "u_fog")};

  instances_ = gl::make_buffer();
  particle_instances_ = gl::make_buffer();
  quad_ = gl::make_buffer();
  particle_vao_ = gl::make_vertex_array();
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glBindVertexArray(particle_vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, quad_.id());
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particle_instances_.id());
  for (GLuint loc : {1u, 2u}) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  set_particle_attributes(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples_);
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  software_ = name && software_rasterizer(name);
  // Meshes without colours of their own read this constant.
  glVertexAttrib4f(MeshCache::kColor, 1, 1, 1, 1);
  glVertexAttrib4f(MeshCache::kWindows, 0, -1, 0, 0);
  return true;
}

// ---- Registry: the components the renderer draws, kept from the runtime's notices ----------

void GlRenderer::scan(Scene& s) {
  for (auto* o : s.objects())
    for (auto& c : o->components()) component_added(*c);
}

void GlRenderer::component_added(Component& c) {
  if (auto* r = dynamic_cast<MeshRenderer*>(&c)) {
    Drawn& d = renderers_.emplace_back();
    d.renderer = r;
    d.object = &r->object();
  } else if (auto* f = dynamic_cast<SkinnedMeshRenderer*>(&c)) {
    figures_.add(f);
  } else if (auto* cam = dynamic_cast<Camera*>(&c)) {
    cameras_.push_back(cam);
  } else if (auto* l = dynamic_cast<Light*>(&c)) {
    lights_.push_back(l);
  } else if (auto* ps = dynamic_cast<ParticleSystem*>(&c)) {
    if (particles_.try_emplace(ps, static_cast<std::uint32_t>(particle_order_.size() + 1)).second)
      particle_order_.push_back(ps);
    // Its fields are set after it is added: decide about playing at the next frame.
    awaiting_awake_.emplace_back(ps);
  }
}

void GlRenderer::component_removed(Component& c) {
  auto drop = [&](auto& list) {
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
  };
  if (dynamic_cast<MeshRenderer*>(&c)) {
    std::erase_if(renderers_, [&](const Drawn& d) { return d.renderer == &c; });
    if (auto it = waiting_.find(&c.object()); it != waiting_.end()) {
      auto& drawn = cells_[it->second].drawn;
      std::erase_if(drawn, [&](const Drawn& d) { return d.renderer == &c; });
      if (std::none_of(drawn.begin(), drawn.end(),
                       [&](const Drawn& d) { return d.object == &c.object(); }))
        waiting_.erase(it);
    }
  } else if (dynamic_cast<SkinnedMeshRenderer*>(&c)) {
    figures_.remove(&c);
  } else if (dynamic_cast<Camera*>(&c)) {
    drop(cameras_);
  } else if (dynamic_cast<Light*>(&c)) {
    drop(lights_);
  } else if (auto* ps = dynamic_cast<ParticleSystem*>(&c)) {
    particles_.erase(ps);
    drop(particle_order_);
  }
}

void GlRenderer::scene_unloading(Scene&) {
  renderers_.clear();
  figures_.clear();
  cells_.clear();
  cell_at_.clear();
  waiting_.clear();
  moves_.clear();
  tops_.clear();
  top_at_.clear();
  tops_after_compacting_ = 0;
  reparented_.clear();
  switched_.clear();
  cameras_.clear();
  lights_.clear();
  particles_.clear();
  particle_order_.clear();
  awaiting_awake_.clear();
}

void GlRenderer::late_frame(float dt) {
  std::erase_if(awaiting_awake_, [](Ref<ParticleSystem>& ref) {
    ParticleSystem* ps = ref.get();
    if (!ps) return true;
    if (!ps->active_and_enabled()) return false;  // plays on awake once it is first active
    if (ps->play_on_awake) ps->play();
    return true;
  });
  ParticleBudget budget = quality_level(quality_).particles;
  for (auto* ps : particle_order_) {
    auto& state = particles_.at(ps);
    if (ps->active_and_enabled())
      state.step(*ps, ps->object(), dt, budget);
    else
      state.clear();  // a hidden effect's particles go with it
  }
}

void GlRenderer::set_quality(int level) { quality_ = level >= 1 ? 1 : 0; }

void GlRenderer::set_screen_size(int w, int h) {
  width_ = std::max(1, w);
  height_ = std::max(1, h);
}

// ---- Targets -----------------------------------------------------------------------------

void GlRenderer::ensure_targets() {
  int samples = std::min(quality_level(quality_).msaa_samples, max_samples_);
  if (samples < 2 || (software_ && !multisample_in_software_)) samples = 0;
  if (targets_ready_ && target_w_ == width_ && target_h_ == height_ && target_samples_ == samples)
    return;
  targets_ready_ = true;
  target_w_ = width_;
  target_h_ = height_;
  target_samples_ = samples;
  drawn_ = false;
  // Single-sampled, the frame is drawn straight into the window's back buffer: a copy of it
  // would cost a software rasterizer a millisecond or so a frame.
  if (!samples) {
    frame_fbo_.reset();
    frame_color_.reset();
    frame_depth_.reset();
    scene_fbo_.reset();
    scene_color_.reset();
    scene_depth_.reset();
    return;
  }
  auto attach = [&](gl::Framebuffer& fbo, gl::Renderbuffer& color, gl::Renderbuffer& depth, int n) {
    fbo = gl::make_framebuffer();
    color = gl::make_renderbuffer();
    depth = gl::make_renderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, color.id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth.id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.id());
  };
  // Multisampled, the scene is resolved into a frame of the window's size that the UI is drawn
  // over and that is copied to the window: a resolve straight into the window would need its
  // exact pixel format.
  attach(frame_fbo_, frame_color_, frame_depth_, 0);
  attach(scene_fbo_, scene_color_, scene_depth_, samples);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- Drawing -----------------------------------------------------------------------------

namespace {

Vec3 min3(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 max3(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

}  // namespace

void GlRenderer::prepare() {
  prepared_.clear();
  meshes_.collect();
  runtime_.scene().take_moves(MoveWatcher::renderer, moves_);
  for (const Object* o : moves_) leave_cells(o);
  place_tops();
  prepare_moving();
  prepare_waiting();
  eyes_.clear();
  for (const auto& [cam, v] : views_)
    if (!cam->orthographic) eyes_.push_back({v.eye, v.detail});
  figures_.prepare(
      meshes_,
      [this](Vec3 c, float radius, std::uint32_t layers) { return seen(c, radius, layers); },
      eyes_, prepared_);
}

// The buffers found for the renderer's meshes hold while it keeps the same meshes (which it
// keeps alive) and the cache has freed nothing. False when there is nothing to draw.
bool GlRenderer::find_buffers(Drawn& d) {
  const MeshRenderer* r = d.renderer;
  if (d.mesh != r->mesh.get() || d.far_mesh != r->far_mesh.get() ||
      d.generation != meshes_.generation()) {
    d.gpu = meshes_.get(r->mesh);
    d.far_gpu = r->far_mesh ? meshes_.get(r->far_mesh) : nullptr;
    d.mesh = r->mesh.get();
    d.far_mesh = r->far_mesh.get();
    d.generation = meshes_.generation();
  }
  return d.gpu != nullptr;
}

// The trees of the renderers that move: those given a new place find their tops again, those
// switched on or off are measured again, and each top is placed and tested against the views.
void GlRenderer::place_tops() {
  runtime_.scene().take_reparented(reparented_);
  auto in_trees = [](const std::vector<const Object*>& objects) {
    std::unordered_set<const Object*> all;
    auto add = [&](auto& self, const Object& o) -> void {
      all.insert(&o);
      for (const Object* c : o.children()) self(self, *c);
    };
    for (const Object* o : objects) add(add, *o);
    return all;
  };
  if (!reparented_.empty()) {
    const auto moved = in_trees({reparented_.begin(), reparented_.end()});
    for (Drawn& d : renderers_)
      if (moved.count(d.object)) d.top = kNoTop;
  }
  if (!switched_.empty()) {
    std::vector<const Object*> live;
    for (const Ref<Object>& o : switched_)
      if (const Object* p = o.get()) live.push_back(p);
    switched_.clear();
    const auto switched = in_trees(live);
    for (Drawn& d : renderers_)
      if (d.top != kNoTop && switched.count(d.object)) tops_[d.top].reach = -1;
  }
  if (tops_.size() > 2 * tops_after_compacting_ + 64) compact_tops();
  for (Drawn& d : renderers_) {
    if (d.top != kNoTop && !tops_[d.top].split) continue;
    // The object at the top of its tree, or, below a container, the one just below it.
    Object* top = d.object;
    const Object* above = d.top != kNoTop ? tops_[d.top].key : nullptr;
    if (top != above)
      while (top->parent() && top->parent() != above) top = top->parent();
    d.top = top_index(top);
    tops_[d.top].reach = -1;  // to be measured with it
  }
  ++frames_;
  for (std::size_t t = 0; t < tops_.size(); ++t) {
    Top& top = tops_[t];
    top.split = false;
    const Object* o = top.object.get();
    if (!o) {
      // Removed with everything below it: nothing here is drawn any more, and the address
      // may come back as another object's.
      if (top.key) {
        if (auto at = top_at_.find(top.key); at != top_at_.end() && at->second == t)
          top_at_.erase(at);
        top.key = nullptr;
      }
      top.seen = false;
      continue;
    }
    top.at = o->position();
    top.seen = top.reach < 0 || !top.whole || (frames_ + t) % kRemeasureEvery == 0 ||
               seen(top.at, top.reach * 1.2f + 0.5f, top.layers);
    top.measuring = 0;
    top.measuring_layers = 0;
    top.measuring_whole = true;
  }
}

// The renderers that moved lately, in the trees some view may see; what kept its placement long
// enough goes to wait in its cell. Each tree looked at is measured.
void GlRenderer::prepare_moving() {
  for (std::size_t i = 0; i < renderers_.size();) {
    const std::size_t count = renderers_.size();
    Drawn& d = renderers_[i];
    Top& top = tops_[d.top];
    if (!top.seen) {
      ++i;
      continue;
    }
    // Thousands of renderers and their objects lie all over memory: fetch ahead.
    if (i + 8 < count) __builtin_prefetch(renderers_[i + 8].renderer);
    if (i + 4 < count) __builtin_prefetch(renderers_[i + 4].object);
    const MeshRenderer* r = d.renderer;
    if (!d.object->active_in_hierarchy()) {  // switching it on measures its tree again
      ++i;
      continue;
    }
    if (!r->mesh || !r->material || !r->enabled() || !find_buffers(d)) {
      top.measuring_whole = false;
      ++i;
      continue;
    }
    // Matrices are kept until the placement changes.
    const std::uint32_t placed = d.object->placement_count();
    if (placed != d.placement) {
      d.placement = placed;
      d.model = world_matrix(*d.object);
      d.scale = std::max(
          {d.model.column(0).length(), d.model.column(1).length(), d.model.column(2).length()});
      d.mirrored = d.model.det3() < 0;
      d.still_frames = 0;
    } else if (++d.still_frames >= kStillFrames) {
      wait_in_cell(std::move(d));
      if (i + 1 != renderers_.size()) renderers_[i] = std::move(renderers_.back());
      renderers_.pop_back();
      continue;
    }
    add_prepared(d);
    const Prepared& p = prepared_.back();
    top.measuring = std::max(top.measuring, distance(top.at, p.center) + p.radius);
    top.measuring_layers |= 1u << (static_cast<unsigned>(p.layer) & 31u);
    ++i;
  }
  for (Top& top : tops_)
    if (top.seen) {
      top.reach = top.measuring;
      top.layers = top.measuring_layers;
      top.whole = top.measuring_whole;
      top.split = top.reach > kSplitReach;
    }
}

// The renderers waiting in the cells some view may see.
void GlRenderer::prepare_waiting() {
  for (Cell& cell : cells_) {
    if (!seen((cell.lo + cell.hi) * 0.5f, distance(cell.lo, cell.hi) * 0.5f, cell.layers)) continue;
    for (Drawn& d : cell.drawn) {
      const MeshRenderer* r = d.renderer;
      if (!r->mesh || !r->material || !r->active_and_enabled()) continue;
      const GpuMesh* had = d.gpu;
      if (!find_buffers(d)) continue;
      add_prepared(d);
      // Another mesh: the cell grows round it (a cell no view reaches finds out when one does).
      if (d.gpu != had) grow(cell, prepared_.back().center, prepared_.back().radius);
    }
  }
}

bool GlRenderer::seen(Vec3 c, float radius, std::uint32_t all_layers) const {
  // What casts into the shadow map is looked at too, seen or not.
  if (shadowed_ >= 0 && (all_layers & views_[static_cast<std::size_t>(shadowed_)].first->culling_mask) &&
      sphere_in_frustum(shadow_view_.planes, c, radius))
    return true;
  for (const auto& [cam, v] : views_) {
    const std::uint32_t layers = all_layers & cam->culling_mask;
    if (!layers) continue;
    // As far as the farthest of its layers is drawn, along the view.
    float reach = 0;
    for (std::uint32_t left = layers; left; left &= left - 1) {
      const float limit = cam->layer_cull_distances[std::countr_zero(left)] * v.detail;
      reach = std::max(reach, limit > 0 ? limit : v.far_clip);
    }
    if (dot(c - v.eye, v.axis) - radius > reach) continue;
    if (sphere_in_frustum(v.planes, c, radius)) return true;
  }
  return false;
}

void GlRenderer::add_prepared(const Drawn& d) {
  const MeshRenderer* r = d.renderer;
  const GpuMesh* far = r->far_distance > 0 ? d.far_gpu : nullptr;
  prepared_.push_back({r, d.gpu, far, d.model, d.model.transform_point(d.gpu->center),
                       d.gpu->radius * d.scale, d.object->layer(), r->material->transparent,
                       d.mirrored});
}

std::uint32_t GlRenderer::top_index(Object* top) {
  auto [it, made] = top_at_.try_emplace(top, static_cast<std::uint32_t>(tops_.size()));
  if (made) tops_.push_back({.object = Ref<Object>(top), .key = top});
  return it->second;
}

// Tops with nothing below them any more (walkers gone, props handed on) are dropped.
void GlRenderer::compact_tops() {
  std::vector<Top> kept;
  std::vector<std::uint32_t> remap(tops_.size(), kNoTop);
  top_at_.clear();
  for (Drawn& d : renderers_) {
    if (d.top == kNoTop) continue;
    std::uint32_t& to = remap[d.top];
    if (to == kNoTop) {
      to = static_cast<std::uint32_t>(kept.size());
      kept.push_back(tops_[d.top]);
      if (kept.back().key) top_at_[kept.back().key] = to;
    }
    d.top = to;
  }
  tops_.swap(kept);
  tops_after_compacting_ = tops_.size();
}

void GlRenderer::grow(Cell& cell, Vec3 center, float radius) {
  const Vec3 reach{radius, radius, radius};
  cell.lo = min3(cell.lo, center - reach);
  cell.hi = max3(cell.hi, center + reach);
}

void GlRenderer::wait_in_cell(Drawn&& d) {
  // By the object's place, so that all of one object's renderers wait in one cell.
  const Vec3 at = d.object->position();
  auto square = [](float v) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(v / kCellSize)));
  };
  const std::uint64_t key = std::uint64_t{square(at.x)} << 32 | square(at.z);
  const Vec3 center = d.model.transform_point(d.gpu->center);
  auto [it, made] = cell_at_.try_emplace(key, static_cast<std::uint32_t>(cells_.size()));
  if (made) cells_.push_back({{}, center, center});
  Cell& cell = cells_[it->second];
  grow(cell, center, d.gpu->radius * d.scale);
  cell.layers |= 1u << (static_cast<unsigned>(d.object->layer()) & 31u);
  waiting_[d.object] = it->second;
  d.object->watch_move(MoveWatcher::renderer);
  d.top = kNoTop;
  cell.drawn.push_back(std::move(d));
}

void GlRenderer::leave_cells(const Object* o) {
  auto it = waiting_.find(o);
  if (it == waiting_.end()) return;
  auto& drawn = cells_[it->second].drawn;
  for (std::size_t i = 0; i < drawn.size();) {
    if (drawn[i].object != o) {
      ++i;
      continue;
    }
    drawn[i].still_frames = 0;
    drawn[i].top = kNoTop;
    renderers_.push_back(std::move(drawn[i]));
    if (i + 1 != drawn.size()) drawn[i] = std::move(drawn.back());
    drawn.pop_back();
  }
  waiting_.erase(it);
}

std::size_t GlRenderer::waiting() const {
  std::size_t n = 0;
  for (const Cell& c : cells_) n += c.drawn.size();
  return n;
}

void GlRenderer::render() {
  std::vector<const Camera*> cams;
  for (auto* c : cameras_)
    if (c->active_and_enabled()) cams.push_back(c);
  std::stable_sort(cams.begin(), cams.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  const QualityLevel q = quality_level(quality_);
  views_.clear();
  for (const Camera* c : cams)
    if (View v; view_of(*c, width_, height_, q, &v)) views_.emplace_back(c, v);
  // The first view that takes a shadow map gets it, before the renderers are looked at: what
  // casts into it is prepared with what the views see.
  shadowed_ = -1;
  Vec3 sun_dir;
  Color sun_color;
  sun_of(settings_, lights_, &sun_dir, &sun_color);
  for (std::size_t i = 0; i < views_.size() && shadowed_ < 0; ++i)
    if (fit_shadow(*views_[i].first, views_[i].second, width_, height_, sun_dir, q, &shadow_view_))
      shadowed_ = static_cast<int>(i);
  prepare();
  stats_ = {};
  plan_.clear();
  passes_.resize(views_.size());
  const PlanInputs in{settings_, q, lights_, prepared_, particle_order_, particles_};
  for (std::size_t i = 0; i < views_.size(); ++i) {
    passes_[i].shadow_map = static_cast<int>(i) == shadowed_;
    plan_.plan_view(*views_[i].first, views_[i].second, in, &passes_[i]);
  }
  casters_.clear();
  if (shadowed_ >= 0) {
    const auto& [cam, v] = views_[static_cast<std::size_t>(shadowed_)];
    choose_casters(*cam, v, shadow_view_, q, prepared_, &casters_, &caster_models_);
  }
  stats_.drawn = plan_.drawn();
  stats_.casters = static_cast<int>(casters_.size());
  // The frame before is shown only now: the views, the preparation and the plans draw nothing,
  // and a driver that runs GL commands on a thread of its own is finishing that frame meanwhile.
  if (before_drawing_) before_drawing_();
  ensure_targets();
  upload_frame();
  if (shadowed_ >= 0) {
    if (figures_.rows()) figures_.bind();
    stats_.shadow_triangles =
        shadow_.draw(shadow_view_, casters_, caster_models_, &stats_.shadow_batches);
    if (software_) glFlush();  // its own target: rasterised while the scene is binned
  }
  shadow_.bind();
  glBindFramebuffer(GL_FRAMEBUFFER, target_samples_ ? scene_fbo_.id() : frame_fbo_.id());
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Black where no camera draws; a first camera that clears the whole frame clears it anyway.
  const bool covered = !cams.empty() && cams.front()->clear_color &&
                       cams.front()->viewport.x <= 0 && cams.front()->viewport.y <= 0 &&
                       cams.front()->viewport.x + cams.front()->viewport.w >= 1 &&
                       cams.front()->viewport.y + cams.front()->viewport.h >= 1;
  if (!covered) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const Pass& pass : passes_) draw_camera(pass);

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  if (target_samples_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo_.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_fbo_.id());
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo_.id());
  glBindVertexArray(0);
  drawn_ = true;
}

// Every camera's instances and particles go over in one upload each, made just after the frame
// before was shown, when a driver that runs GL commands on a thread of its own has caught up
// with them: passed through its queue instead, they would fill it, and this thread would wait
// for the drawing of the frame while it could be working out the next.
void GlRenderer::upload_frame() {
  auto put = [](const gl::Buffer& buffer, const std::vector<float>& data, std::size_t* bytes) {
    if (data.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer.id());
    gl::write_buffer(GL_ARRAY_BUFFER, data.data(), data.size() * sizeof(float), bytes);
  };
  put(instances_, plan_.instance_data(), &instances_bytes_);
  put(particle_instances_, plan_.particle_data(), &particle_bytes_);
  figures_.upload();
}

// What one camera's draws have set so far: the lighting level, the programs given this view's
// uniforms, the program in use (its light bits and windows) and the winding.
struct GlRenderer::ProgramState {
  int level = 0;
  bool ready[kMaxPointLights + 1][kProgramKinds] = {};
  unsigned current = ~0u;
  GLenum front_face = GL_CW;
};

void GlRenderer::draw_camera(const Pass& pass) {
  const Camera& cam = *pass.cam;
  const View& v = *pass.view;
  ++stats_.cameras;

  glViewport(v.px, v.py, v.pw, v.ph);
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.px, v.py, v.pw, v.ph);
  glDepthMask(GL_TRUE);
  if (cam.clear_color) {
    glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  ProgramState st;
  st.level = quality_level(quality_).pixel_lighting ? 1 : 0;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes are turned so that, seen from outside, their triangles run clockwise on screen.
  // The instance attributes read the instance buffer, which stays bound (the binding is not
  // the vertex arrays').
  glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
  if (figures_.rows()) figures_.bind();
  glFrontFace(st.front_face);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  draw_items(pass, st, pass.opaque, pass.first_instance);
  // After the opaque meshes, so only the pixels they leave are shaded.
  if (cam.sky && cam.clear_color && !cam.orthographic) {
    draw_sky(pass, st.level);
    st.current = ~0u;
  }
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  draw_items(pass, st, pass.blended, pass.first_instance + pass.opaque.size());

  if (pass.quads) draw_particles(pass);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Each run of one mesh is lit only by the view's point lights that reach one of its meshes:
// most of the city lies beyond every lamp, and draws with the program that loops over none.
void GlRenderer::use_program(const Pass& pass, ProgramState& st, unsigned mask, int kind) {
  const unsigned choice = mask | static_cast<unsigned>(kind) << kMaxPointLights;
  if (choice == st.current) return;
  st.current = choice;
  const auto& points = pass.points;
  float light_pos[kMaxPointLights * 4] = {}, light_color[kMaxPointLights * 3] = {};
  int n = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!(mask >> i & 1u)) continue;
    Vec3 p = points[i]->object().position();
    float k = points[i]->intensity;
    light_pos[n * 4] = p.x;
    light_pos[n * 4 + 1] = p.y;
    light_pos[n * 4 + 2] = p.z;
    light_pos[n * 4 + 3] = std::max(points[i]->range, 0.01f);
    light_color[n * 3] = points[i]->color.r * k;
    light_color[n * 3 + 1] = points[i]->color.g * k;
    light_color[n * 3 + 2] = points[i]->color.b * k;
    ++n;
  }
  last_program_ = {st.level, n};
  const auto& mp = mesh_programs_[st.level][n][kind];
  const auto& u = mp.u;
  glUseProgram(mp.program.id());
  if (!st.ready[n][kind]) {
    st.ready[n][kind] = true;
    const View& v = *pass.view;
    glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, v.vp.m.data());
    glUniformMatrix4fv(u.view, 1, GL_FALSE, v.view.m.data());
    const Color& a = settings_.ambient;
    const Color& b = settings_.ground_bounce;
    glUniform3f(u.ambient, a.r, a.g, a.b);
    glUniform3f(u.ground, a.r * b.r, a.g * b.g, a.b * b.b);
    // A quarter turn round from the sun, level.
    Vec3 side{pass.sun_dir.z, 0, -pass.sun_dir.x};
    const float len = std::sqrt(side.x * side.x + side.z * side.z);
    side = len > 1e-4f ? side * (settings_.side_light / len) : Vec3{};
    glUniform3f(u.side, side.x, side.y, side.z);
    glUniform3f(u.sun_dir, pass.sun_dir.x, pass.sun_dir.y, pass.sun_dir.z);
    glUniform3f(u.sun_color, pass.sun.r, pass.sun.g, pass.sun.b);
    glUniform3f(u.camera, v.eye.x, v.eye.y, v.eye.z);
    glUniform3f(u.fog_color, settings_.fog_color.r, settings_.fog_color.g, settings_.fog_color.b);
    glUniform3f(u.fog, pass.fog_start, pass.fog_end, pass.fog_on);
    glUniform1f(u.specular, 0.15f);
    if (st.level) {
      // A view without a map is faded to full sun everywhere (its depths are all past -1).
      const ShadowView& sv = shadow_view_;
      const bool shadowed = pass.shadow_map;
      glUniformMatrix4fv(u.shadow_matrix, 1, GL_FALSE, sv.texture.m.data());
      glUniform4f(u.shadow_fade, shadowed ? 0.8f * sv.distance : -1.0f,
                  shadowed ? 1.0f / (0.2f * sv.distance) : 1e6f, kShadowNormalOffset * sv.texel,
                  sv.size > 0 ? 1.0f / static_cast<float>(sv.size) : 0.0f);
    }
  }
  if (n) {
    glUniform4fv(u.light_pos, n, light_pos);
    glUniform3fv(u.light_color, n, light_color);
  }
}

// One instanced call a run; the instances of items[i] are at first_instance + i.
void GlRenderer::draw_items(const Pass& pass, ProgramState& st, const std::vector<Item>& items,
                            std::size_t first_instance) {
  for (std::size_t i = 0; i < items.size();) {
    const std::size_t j = run_end(items, i);
    const GpuMesh& g = *items[i].gpu;
    use_program(pass, st, lights_reaching(pass.points, items, i, j),
                g.skinned ? kSkinned : (g.windows ? kWindows : kPlain));
    const GLenum front = items[i].p->mirrored ? GL_CCW : GL_CW;
    if (front != st.front_face) glFrontFace(st.front_face = front);
    glBindVertexArray(g.vao.id());
    set_instance_attributes(first_instance + i, !g.instanced);
    g.instanced = true;
    glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(j - i));
    ++stats_.batches;
    const long long tris =
        static_cast<long long>(g.index_count / 3) * static_cast<long long>(j - i);
    stats_.triangles += tris;
    if (g.skinned) {
      stats_.figures += static_cast<int>(j - i);
      stats_.figure_triangles += tris;
    }
    // llvmpipe bins the whole frame before its threads rasterise any of it: handing over
    // what is binned lets them rasterise while this thread shades the rest.
    unflushed_ += tris;
    if (software_ && unflushed_ >= kFlushTriangles) {
      glFlush();
      unflushed_ = 0;
    }
    i = j;
  }
}

void GlRenderer::draw_sky(const Pass& pass, int level) {
  const View& v = *pass.view;
  const Camera& cam = *pass.cam;
  const float t = std::tan(0.5f * cam.field_of_view * 3.14159265f / 180);
  const float aspect = static_cast<float>(v.pw) / static_cast<float>(v.ph);
  const Vec3 f = v.rot * Vec3{0, 0, 1}, r = v.rot * Vec3{t * aspect, 0, 0},
             u = v.rot * Vec3{0, t, 0};
  const auto& sp = sky_programs_[level];
  glUseProgram(sp.program.id());
  glUniform3f(sp.forward, f.x, f.y, f.z);
  glUniform3f(sp.right, r.x, r.y, r.z);
  glUniform3f(sp.up, u.x, u.y, u.z);
  const Color& h = settings_.fog_color;
  const Color& top = settings_.sky_top;
  glUniform3f(sp.horizon, h.r, h.g, h.b);
  glUniform3f(sp.top, top.r, top.g, top.b);
  glUniform3f(sp.sun_dir, pass.sun_dir.x, pass.sun_dir.y, pass.sun_dir.z);
  glUniform3f(sp.sun_color, pass.sun.r, pass.sun.g, pass.sun.b);
  glUniform1f(sp.clouds, std::clamp(settings_.clouds, 0.0f, 1.0f));
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(empty_vao_.id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.batches;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

void GlRenderer::draw_particles(const Pass& pass) {
  const View& v = *pass.view;
  Vec3 right = v.rot * Vec3{1, 0, 0}, up = v.rot * Vec3{0, 1, 0};
  glUseProgram(particle_program_.id());
  glUniformMatrix4fv(pu_.view_proj, 1, GL_FALSE, v.vp.m.data());
  glUniformMatrix4fv(pu_.view, 1, GL_FALSE, v.view.m.data());
  glUniform3f(pu_.right, right.x, right.y, right.z);
  glUniform3f(pu_.up, up.x, up.y, up.z);
  glUniform3f(pu_.fog_color, settings_.fog_color.r, settings_.fog_color.g, settings_.fog_color.b);
  glUniform3f(pu_.fog, pass.fog_start, pass.fog_end, pass.fog_on);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particle_vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, particle_instances_.id());
  set_particle_attributes(pass.first_quad);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(pass.quads));
  ++stats_.batches;
  stats_.particles += static_cast<int>(pass.quads);
}

// ---- Output ------------------------------------------------------------------------------

void GlRenderer::blit_to_screen() {
  if (!frame_fbo_) return;  // drawn in the window already
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_fbo_.id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
#ifdef __EMSCRIPTEN__
  // A page's canvas is cleared after it is shown, lazily, at the next draw or clear: a blit does
  // not count, and the clear that came later wiped the copy. Cleared first, the copy stays.
  glClear(GL_COLOR_BUFFER_BIT);
#endif
  glBlitFramebuffer(0, 0, target_w_, target_h_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::read_frame(std::vector<std::uint8_t>* rgba, int* w, int* h) {
  if (!drawn_) return false;
  *w = target_w_;
  *h = target_h_;
  std::size_t row = static_cast<std::size_t>(target_w_) * 4;
  std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(target_h_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_fbo_.id());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target_w_, target_h_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows start at the bottom; pictures start at the top.
  rgba->resize(bottom_up.size());
  for (int y = 0; y < target_h_; ++y)
    std::memcpy(rgba->data() + static_cast<std::size_t>(y) * row,
                bottom_up.data() + static_cast<std::size_t>(target_h_ - 1 - y) * row, row);
  return true;
}

bool GlRenderer::screenshot(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!read_frame(&rgba, &w, &h)) return false;
  // The frame is opaque whatever alpha the last blend left.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace dv
