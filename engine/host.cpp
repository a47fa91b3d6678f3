#include "host.h"

namespace {
EngineHost g_defaultHost;
EngineHost* g_host = &g_defaultHost;
}  // namespace

EngineHost& Host() { return *g_host; }

void ReportOutOfMemory() { Host().MessageBox("Not enough memory.", "Error", HostIcon::Exclamation); }

void SetHost(EngineHost* host) { g_host = host ? host : &g_defaultHost; }
