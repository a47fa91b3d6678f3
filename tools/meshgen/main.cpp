// Writes the 3D preview's objects as ".x" text meshes into a folder:
// Box.x, Torus.x, Sphere.x, Teapot.x and Tube.x. Every mesh is made of
// triangles, with one normal and one texture coordinate per vertex in vertex
// order. Texture coordinates are given so that the preview, which mirrors
// the picture left to right when it makes the texture, shows it the right
// way round seen from outside: u runs from 1 at the picture's left to 0 at
// its right, v from 0 at its top to 1 at its bottom.
//
//   meshgen <folder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Normalised(Vec a) {
    const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return n > 0 ? a * (1 / n) : Vec{0, 1, 0};
}

struct Vertex {
    Vec position, normal;
    double a = 0, b = 0;  // picture coordinates: 0..1 from the left, from the top
};

struct MeshOut {
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> faces;

    // A grid of (columns + 1) x (rows + 1) vertices from at(i, j) and its
    // two triangles per cell.
    template <class At>
    void Grid(int columns, int rows, At at) {
        const int base = static_cast<int>(vertices.size());
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= columns; ++i) vertices.push_back(at(i, j));
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                const int v00 = base + j * (columns + 1) + i, v10 = v00 + 1;
                const int v01 = v00 + columns + 1, v11 = v01 + 1;
                faces.push_back({v00, v01, v11});
                faces.push_back({v00, v11, v10});
            }
    }
};

MeshOut Box() {
    MeshOut m;
    // Each side: its outward normal, the picture's right and its up direction.
    const std::array<std::array<Vec, 3>, 6> sides = {{
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
        {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
    }};
    for (const auto& side : sides) {
        // Named copies: a lambda may not capture structured bindings in C++17/20 under every compiler.
        const Vec normal = side[0], right = side[1], up = side[2];
        m.Grid(1, 1, [&](int i, int j) {
            const double a = i, b = j;
            return Vertex{normal + right * (2 * a - 1) + up * (1 - 2 * b), normal, a, b};
        });
    }
    return m;
}

// A solid of revolution about the y axis: the profile gives (radius, height)
// for t = 0..1, from the top down.
template <class Profile>
void Revolve(MeshOut& m, int around, int along, Profile profile) {
    m.Grid(around, along, [&](int i, int j) {
        const double angle = 2 * kPi * i / around;
        const double t = static_cast<double>(j) / along;
        const auto [r, y] = profile(t);
        // The profile's outward normal from its neighbouring points.
        const double dt = 1e-4;
        const auto [r0, y0] = profile(std::max(0.0, t - dt));
        const auto [r1, y1] = profile(std::min(1.0, t + dt));
        const double nr = -(y1 - y0), ny = r1 - r0;
        const double c = std::cos(angle), s = std::sin(angle);
        return Vertex{{r * c, y, -r * s}, Normalised({nr * c, ny, -nr * s}), static_cast<double>(i) / around, t};
    });
}

MeshOut Sphere() {
    MeshOut m;
    Revolve(m, 48, 24, [](double t) {
        const double polar = kPi * t;
        return std::array<double, 2>{1.5 * std::sin(polar), 1.5 * std::cos(polar)};
    });
    return m;
}

MeshOut Torus() {
    MeshOut m;
    Revolve(m, 48, 24, [](double t) {
        const double a = 2 * kPi * t;
        return std::array<double, 2>{1.1 + 0.45 * std::sin(a), 0.45 * std::cos(a)};
    });
    return m;
}

// A tube along the y axis: outer wall, top rim, inner wall and bottom rim as
// one closed profile.
MeshOut Tube() {
    MeshOut m;
    const double outer = 0.9, inner = 0.65, half = 1.2;
    const std::array<std::array<double, 2>, 5> corners = {
        {{outer, half}, {outer, -half}, {inner, -half}, {inner, half}, {outer, half}}};
    for (int k = 0; k < 4; ++k)
        Revolve(m, 48, k % 2 == 0 ? 12 : 2, [&](double t) {
            const auto& p = corners[k];
            const auto& q = corners[k + 1];
            return std::array<double, 2>{p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t};
        });
    return m;
}

// A point of a chain of cubic Bezier segments (control points p[3k] ..
// p[3k + 3]) at t = 0..1 over the whole chain.
std::array<double, 2> Bezier(const std::vector<std::array<double, 2>>& p, double t) {
    const int segments = static_cast<int>(p.size() - 1) / 3;
    const int k = std::min(static_cast<int>(t * segments), segments - 1);
    const double u = t * segments - k, w = 1 - u;
    std::array<double, 2> out{};
    for (int c = 0; c < 2; ++c)
        out[c] = w * w * w * p[3 * k][c] + 3 * w * w * u * p[3 * k + 1][c] + 3 * w * u * u * p[3 * k + 2][c] +
                 u * u * u * p[3 * k + 3][c];
    return out;
}

// A tube of radius(t) swept along a centre line in the x-y plane.
template <class Radius>
void Sweep(MeshOut& m, const std::vector<std::array<double, 2>>& line, int around, int along, Radius radius) {
    m.Grid(around, along, [&](int i, int j) {
        const double t = static_cast<double>(j) / along;
        const auto c = Bezier(line, t);
        const auto c0 = Bezier(line, std::max(0.0, t - 1e-4));
        const auto c1 = Bezier(line, std::min(1.0, t + 1e-4));
        const Vec tangent = Normalised({c1[0] - c0[0], c1[1] - c0[1], 0});
        const Vec depth{0, 0, 1};
        const Vec side = Normalised(Cross(tangent, depth));
        const double angle = 2 * kPi * i / around;
        const Vec normal = side * std::cos(angle) + depth * std::sin(angle);
        return Vertex{Vec{c[0], c[1], 0} + normal * radius(t), normal, static_cast<double>(i) / around, t};
    });
}

// A teapot of our own: lid and body as solids of revolution, spout and
// handle swept along curves; about 3 units wide.
MeshOut Teapot() {
    MeshOut m;
    const std::vector<std::array<double, 2>> lid = {
        {0, 3.15}, {0.8, 3.15}, {0, 2.85}, {0.2, 2.7}, {0.4, 2.55}, {1.3, 2.55}, {1.3, 2.4}};
    const std::vector<std::array<double, 2>> body = {
        {1.4, 2.4},  {1.3375, 2.53125}, {1.4375, 2.53125}, {1.5, 2.4},   {1.75, 1.875}, {2.0, 1.35}, {2.0, 0.9},
        {2.0, 0.45}, {1.5, 0.225},      {1.5, 0.15},       {1.5, 0.075}, {1.425, 0},    {0, 0}};
    Revolve(m, 48, 24, [&](double t) { return Bezier(lid, t); });
    Revolve(m, 48, 64, [&](double t) { return Bezier(body, t); });
    const std::vector<std::array<double, 2>> spout = {
        {1.5, 1.1}, {2.6, 1.2}, {2.3, 1.95}, {2.7, 2.25}, {2.8, 2.32}, {2.9, 2.38}, {3.0, 2.42}};
    Sweep(m, spout, 24, 32, [](double t) { return t < 0.5 ? 0.5 - 0.56 * t : 0.22 + 0.12 * (t - 0.5); });
    const std::vector<std::array<double, 2>> handle = {
        {-1.5, 2.1}, {-2.3, 2.1}, {-2.7, 2.1}, {-2.7, 1.6875}, {-2.7, 1.275}, {-2.5, 0.975}, {-1.85, 0.75}};
    Sweep(m, handle, 16, 32, [](double) { return 0.16; });
    for (Vertex& v : m.vertices) v.position = v.position * 0.5;
    return m;
}

bool Write(const std::string& path, const char* name, const MeshOut& m) {
    FILE* f = std::fopen((path + ".tmp").c_str(), "w");
    if (!f) return false;
    const size_t n = m.vertices.size(), faces = m.faces.size();
    std::fprintf(f, "xof 0303txt 0032\n\nMesh %s {\n %zu;\n", name, n);
    for (size_t i = 0; i < n; ++i) {
        const Vec& p = m.vertices[i].position;
        std::fprintf(f, " %.6f;%.6f;%.6f;%s\n", p.x, p.y, p.z, i + 1 < n ? "," : ";");
    }
    std::fprintf(f, " %zu;\n", faces);
    auto writeFaces = [&](const char* indent) {
        for (size_t i = 0; i < faces; ++i)
            std::fprintf(f, "%s3;%d,%d,%d;%s\n", indent, m.faces[i][0], m.faces[i][1], m.faces[i][2],
                         i + 1 < faces ? "," : ";");
    };
    writeFaces(" ");
    std::fprintf(f, "\n MeshNormals {\n  %zu;\n", n);
    for (size_t i = 0; i < n; ++i) {
        const Vec& q = m.vertices[i].normal;
        std::fprintf(f, "  %.6f;%.6f;%.6f;%s\n", q.x, q.y, q.z, i + 1 < n ? "," : ";");
    }
    std::fprintf(f, "  %zu;\n", faces);
    writeFaces("  ");
    std::fprintf(f, " }\n\n MeshTextureCoords {\n  %zu;\n", n);
    for (size_t i = 0; i < n; ++i)
        std::fprintf(f, "  %.6f;%.6f;%s\n", 1 - m.vertices[i].a, m.vertices[i].b, i + 1 < n ? "," : ";");
    std::fprintf(f, " }\n}\n");
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) return false;
    return std::rename((path + ".tmp").c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: meshgen <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const struct {
        const char* name;
        MeshOut (*make)();
    } objects[] = {{"Box", Box}, {"Torus", Torus}, {"Sphere", Sphere}, {"Teapot", Teapot}, {"Tube", Tube}};
    for (const auto& o : objects)
        if (!Write(folder + o.name + ".x", o.name, o.make())) {
            std::fprintf(stderr, "meshgen: cannot write %s%s.x\n", folder.c_str(), o.name);
            return 1;
        }
    return 0;
}
