// The 3D preview's objects: triangle meshes in a text subset of the ".x"
// format.
//
// The reader skips to the word "Mesh" and then to "{" (whitespace-separated
// words, compared exactly), reads the position count and the positions
// (x, y, z), the face count and per face a vertex count and three indices;
// then after the word "MeshNormals" a count and that many normals, and after
// "MeshTextureCoords" a count and one (u, v) per vertex. A number is read by
// skipping every character that is not a digit, '-' or '.', then taking the
// run of such characters, so separators such as ';' and ',' fall away.
// Finally the object is centred: the box around its positions is moved onto
// the origin.
//
// Everything is checked before the mesh is used: the normals and the texture
// coordinates hold one entry per position, every face is a triangle whose
// indices lie inside the mesh, every count is bounded by what the file can
// hold, and every coordinate is a finite number. A file that fails any check
// leaves the mesh as it was and says why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Mesh {
    // Eight floats a vertex: x, y, z, normal x, y, z, texture u, v.
    static constexpr int kFloatsPerVertex = 8;
    std::vector<float> vertices;
    // Three vertex indices a triangle.
    std::vector<int32_t> faces;

    int32_t VertexCount() const { return static_cast<int32_t>(vertices.size() / kFloatsPerVertex); }
    int32_t FaceCount() const { return static_cast<int32_t>(faces.size() / 3); }
    bool Empty() const { return faces.empty(); }
};

// Larger mesh files are refused unread.
inline constexpr uint64_t kMaxMeshFileBytes = uint64_t(32) << 20;

enum class MeshError {
    None,
    Missing,     // the file cannot be opened (or is no regular file)
    TooLarge,    // over kMaxMeshFileBytes
    Malformed,   // a section, count, index or number is missing or wrong
};

// Reads the mesh from a file's text; on success replaces mesh, otherwise
// leaves it alone and puts the reason into *why when given.
MeshError ParseMesh(std::string_view text, Mesh& mesh, std::string* why = nullptr);
// Reads the mesh file at path (as ParseMesh).
MeshError LoadMesh(const std::string& path, Mesh& mesh, std::string* why = nullptr);
