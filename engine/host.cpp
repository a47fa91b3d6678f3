#include "host.h"

#include "render.h"

namespace {
EngineHost g_defaultHost;
EngineHost* g_host = &g_defaultHost;
}  // namespace

bool EngineHost::EntrySeamless(int index) {
    return index >= 0 && index < static_cast<int>(g_seamlessFlags.size()) && g_seamlessFlags[index] != 0;
}

EngineHost& Host() { return *g_host; }

void SetHost(EngineHost* host) { g_host = host ? host : &g_defaultHost; }
