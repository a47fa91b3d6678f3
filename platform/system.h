// Beep, wait cursor, tick count, links and the processor query, each with a
// test hook where a test must see or steer it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace platform {

enum class BeepKind { Default, Exclamation, Stop, Information, Question };

void Beep(BeepKind kind);
// Records every beep instead of sounding it; an empty function removes it.
void SetBeepHook(std::function<void(BeepKind)> hook);

// The wait cursor over the whole program; calls nest.
void BeginWaitCursor();
void EndWaitCursor();
// Depth of nested wait cursors (0: normal cursor).
int WaitCursorDepth();

class WaitCursor {
public:
    WaitCursor() { BeginWaitCursor(); }
    ~WaitCursor() { EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Milliseconds since the system started (wraps like a 32-bit counter).
uint32_t TickCount();
// A hook answers instead of the clock; an empty function removes it.
void SetTickCountHook(std::function<uint32_t()> hook);

// Opens a web address or a mail-to link in the desktop's program for it;
// false when no such program could be started. The hook sees the address
// instead and answers for it.
bool OpenUrl(const QString& url);
void SetOpenUrlHook(std::function<bool(const QString&)> hook);

// Whether the processor reports the MMX extension (feature bit 23).
bool CpuHasMmx();

}  // namespace platform
