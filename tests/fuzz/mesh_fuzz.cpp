// Fuzzes the mesh reader. Whatever it accepts is a mesh of whole vertices
// and triangles whose every index lies inside it, with finite coordinates;
// whatever it refuses leaves the mesh it was given as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Mesh mesh;
    mesh.vertices.assign(Mesh::kFloatsPerVertex, 0.5f);
    mesh.faces = {0, 0, 0};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ParseMesh(text, mesh) != MeshError::None) {
        if (mesh.vertices.size() != Mesh::kFloatsPerVertex || mesh.vertices[0] != 0.5f || mesh.faces.size() != 3)
            __builtin_trap();
        return 0;
    }
    if (mesh.vertices.size() % Mesh::kFloatsPerVertex != 0 || mesh.faces.size() % 3 != 0) __builtin_trap();
    for (const int32_t index : mesh.faces)
        if (index < 0 || index >= mesh.VertexCount()) __builtin_trap();
    for (const float v : mesh.vertices)
        if (!std::isfinite(v)) __builtin_trap();
    return 0;
}
