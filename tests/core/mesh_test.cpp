// The mesh reader: the ".x" text subset as written by hand and by the mesh
// tool, the centring, a table of malformed files that must all be refused
// without touching the mesh, and the five generated objects.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "mesh.h"

namespace {

// A triangle mesh of one face over three positions, with the parts that the
// cases below change.
std::string Triangle(const std::string& positions = "0;0;0;,\n 2;0;0;,\n 0;2;2;;",
                     const std::string& faces = "1;\n 3;0,1,2;;", const std::string& normals = "3;",
                     const std::string& uv = "3;\n 0;0;, 1;0;, 0;1;;") {
    // Only the count of normals can be varied; three normals and their one-face list are always
    // written, so a count of 2 or 4 disagrees with the three positions.
    return "xof 0303txt 0032\nMesh tri {\n 3;\n " + positions + "\n " + faces + "\n MeshNormals {\n " + normals +
           "\n 0;0;1;, 0;0;1;, 0;0;1;;\n 1;\n 3;0,1,2;;\n }\n MeshTextureCoords {\n " + uv + "\n }\n}\n";
}

// The index is widened to size_t before the multiply. The tests read the position at offsets 0 to
// 2, the normal at 3 to 5 and the texture coordinates at 6 and 7 of the returned floats.
const float* Vertex(const Mesh& m, int i) { return &m.vertices[static_cast<size_t>(i) * Mesh::kFloatsPerVertex]; }

TEST(MeshReader, ReadsTheTextSubsetAndCentresTheObject) {
    Mesh mesh;
    std::string why;
    // Passing `why` puts the parser's reason into the failure message when the parse is refused.
    ASSERT_EQ(ParseMesh(Triangle(), mesh, &why), MeshError::None) << why;
    ASSERT_EQ(mesh.VertexCount(), 3);
    ASSERT_EQ(mesh.FaceCount(), 1);
    // "3;0,1,2;" is the triangle (0, 1, 2).
    EXPECT_EQ(mesh.faces, (std::vector<int32_t>{0, 1, 2}));
    // x and y run 0..2 and z 0..2: centred they run -1..1.
    const float expected[3][8] = {{-1, -1, -1, 0, 0, 1, 0, 0}, {1, -1, -1, 0, 0, 1, 1, 0}, {-1, 1, 1, 0, 0, 1, 0, 1}};
    // All eight floats of every vertex are compared. The positions move by the box centre (1, 1,
    // 1), so (0, 2, 2) becomes (-1, 1, 1). The normal (0, 0, 1) and the given texture coordinates
    // come through unchanged.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 8; ++k) EXPECT_EQ(Vertex(mesh, i)[k], expected[i][k]) << i << " " << k;
}

TEST(MeshReader, NumbersAreTheRunsOfDigitsSignsAndPoints) {
    // Words and separators between numbers are skipped; a run reads as the C
    // library reads it ("--1" is no number: 0; "1.5.2" is 1.5).
    const struct {
        const char* text;
        float x;
    } rows[] = {{"-.5", -0.5f}, {"1.5.2", 1.5f}, {"--1", 0.0f}, {"x = 7", 7.0f}};
    for (const auto& r : rows) {
        Mesh mesh;
        // The other two positions fix the box so that x is not moved.
        const std::string positions = std::string(r.text) + ";0;0;,\n -9;0;0;,\n 9;0;0;;";
        ASSERT_EQ(ParseMesh(Triangle(positions), mesh), MeshError::None) << r.text;
        // Every parsed x lies within -9..9, so the box centre stays 0 and the stored value equals
        // the number read, for example 7 for "x = 7".
        EXPECT_EQ(Vertex(mesh, 0)[0], r.x) << r.text;
    }
}

TEST(MeshReader, RefusesMalformedFilesAndKeepsTheMesh) {
    // 400 nines overflow both a 64-bit integer and a double, so one string serves for the index
    // row and the coordinate row.
    const std::string huge(400, '9');
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"no Mesh word", "xof 0303txt\nMeshX {\n 0;\n 0;\n}"},
        {"no brace", "Mesh tri 3;"},
        {"no position count", "Mesh tri {"},
        {"positions cut short", "Mesh tri {\n 3;\n 0;0;0;,\n 1;1"},
        {"position count beyond the file", "Mesh tri {\n 1000000000;\n 0;0;0;;\n"},
        {"negative position count", "Mesh tri {\n -3;\n 0;0;0;;\n"},
        {"no face count", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "")},
        {"face count beyond the file", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "99999999;\n 3;0,1,2;;")},
        {"a quad", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "1;\n 4;0,1,2,0;;")},
        {"an index past the end", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "1;\n 3;0,1,3;;")},
        {"a negative index", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "1;\n 3;0,-1,2;;")},
        {"an index beyond 64 bits", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "1;\n 3;0,1," + huge + ";;")},
        {"fewer normals than positions", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "1;\n 3;0,1,2;;", "2;")},
        {"more normals than positions", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "1;\n 3;0,1,2;;", "4;")},
        {"no MeshNormals", "Mesh tri {\n 1;\n 0;0;0;;\n 0;\n}"},
        {"no MeshTextureCoords", "Mesh tri {\n 1;\n 0;0;0;;\n 0;\n MeshNormals {\n 1;\n 0;0;1;;\n}\n}"},
        {"texture coordinates cut short", Triangle("0;0;0;, 1;0;0;, 0;1;0;;", "1;\n 3;0,1,2;;", "3;", "3;\n 0;0;, 1;")},
        {"a coordinate no object has", Triangle("0;0;0;, 1" + std::string(40, '0') + ";0;0;, 0;1;0;;")},
        {"a coordinate beyond double", Triangle("0;0;0;, " + huge + ";0;0;, 0;1;0;;")},
    };
    for (const auto& r : rows) {
        Mesh mesh;
        // The mesh is first filled from a good triangle, so a parser that cleared the mesh before
        // failing would show up in the comparisons below. An empty mesh would hide that.
        ASSERT_EQ(ParseMesh(Triangle(), mesh), MeshError::None);
        const Mesh before = mesh;
        std::string why;
        EXPECT_EQ(ParseMesh(r.text, mesh, &why), MeshError::Malformed) << r.what;
        // Every refusal must also say why, not just return the code.
        EXPECT_FALSE(why.empty()) << r.what;
        EXPECT_EQ(mesh.vertices, before.vertices) << r.what;
        EXPECT_EQ(mesh.faces, before.faces) << r.what;
    }
}

TEST(MeshReader, FilesThatCannotBeReadAreRefusedUnread) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ve_mesh_test";
    std::filesystem::create_directories(dir);
    Mesh mesh;
    EXPECT_EQ(LoadMesh((dir / "missing.x").string(), mesh), MeshError::Missing);
    // A directory counts as missing, the same as an absent file.
    EXPECT_EQ(LoadMesh(dir.string(), mesh), MeshError::Missing);
    const std::filesystem::path big = dir / "big.x";
    { std::ofstream(big) << "Mesh"; }
    // The file grows by zero bytes to one past the limit without more content being written.
    // TooLarge therefore comes from the size alone.
    std::filesystem::resize_file(big, kMaxMeshFileBytes + 1);
    std::string why;
    EXPECT_EQ(LoadMesh(big.string(), mesh, &why), MeshError::TooLarge);
    EXPECT_FALSE(why.empty());
    { std::ofstream(dir / "tri.x") << Triangle(); }
    EXPECT_EQ(LoadMesh((dir / "tri.x").string(), mesh), MeshError::None);
    EXPECT_EQ(mesh.FaceCount(), 1);
    std::filesystem::remove_all(dir);
}

TEST(GeneratedMeshes, EveryObjectIsATexturedTriangleMeshThatFitsTheView) {
    for (const char* name : {"Box", "Torus", "Sphere", "Teapot", "Tube"}) {
        Mesh mesh;
        std::string why;
        // The five objects are read as files from VE_OBJECTS_DIR through the same reader the tests
        // above check.
        ASSERT_EQ(LoadMesh(std::string(VE_OBJECTS_DIR) + "/" + name + ".x", mesh, &why), MeshError::None)
            << name << ": " << why;
        EXPECT_GE(mesh.FaceCount(), 12) << name;
        // The bounds start at ±1e30 so the first vertex replaces them on every axis.
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (int i = 0; i < mesh.VertexCount(); ++i) {
            const float* v = Vertex(mesh, i);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
            // Each normal must be of unit length, within 1e-4, and each texture coordinate must
            // lie in 0..1.
            EXPECT_NEAR(std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]), 1.0, 1e-4) << name << " " << i;
            EXPECT_TRUE(v[6] >= 0 && v[6] <= 1 && v[7] >= 0 && v[7] <= 1) << name << " " << i;
            // Seen from 5.6 units away through 45 degrees, whichever way it is turned.
            EXPECT_LT(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 2.2f) << name << " " << i;
        }
        // lo + hi near 0 on each axis is the centring seen in the first test, checked on real
        // objects.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(lo[k] + hi[k], 0.0f, 1e-5) << name << " axis " << k;
    }
    // The box's sides run -1..1.
    Mesh box;
    ASSERT_EQ(LoadMesh(std::string(VE_OBJECTS_DIR) + "/Box.x", box), MeshError::None);
    // Each vertex has a single normal and the box's sides face six ways, so its corners are not
    // shared: 6 sides × 4 corners = 24 vertices, and 2 triangles a side = 12 faces.
    EXPECT_EQ(box.VertexCount(), 24);
    EXPECT_EQ(box.FaceCount(), 12);
    // The first corner's x of exactly -1 shows that centring leaves the box's size of 2 unscaled.
    EXPECT_EQ(Vertex(box, 0)[0], -1.0f);
}

}  // namespace
