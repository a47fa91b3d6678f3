/*
 * Wraps the beep, the wait cursor, a millisecond tick count, link opening and a processor feature
 * query. Each hook lives in a function-local static, so it exists on first use whatever the order
 * of static initialisation. An installed hook replaces the real action entirely. The wait cursor
 * is a plain depth counter: only the outermost Begin and End touch Qt's override cursor, and only
 * inside a GUI application, so code without one can still nest the calls.
 */
#include "system.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <ctime>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform {

namespace {

std::function<void(BeepKind)>& BeepHook() {
    static std::function<void(BeepKind)> hook;
    return hook;
}
std::function<uint32_t()>& TickHook() {
    static std::function<uint32_t()> hook;
    return hook;
}
std::function<bool(const QString&)>& UrlHook() {
    static std::function<bool(const QString&)> hook;
    return hook;
}
int g_waitDepth = 0;

}  // namespace

void Beep(BeepKind kind) {
    if (BeepHook()) {
        BeepHook()(kind);
        return;
    }
    QApplication::beep();
}

void SetBeepHook(std::function<void(BeepKind)> hook) { BeepHook() = std::move(hook); }

void BeginWaitCursor() {
    if (g_waitDepth++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndWaitCursor() {
    // An End without a matching Begin is ignored, so the depth never goes below zero.
    if (g_waitDepth == 0) return;
    if (--g_waitDepth == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

int WaitCursorDepth() { return g_waitDepth; }

uint32_t TickCount() {
    if (TickHook()) return TickHook()();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The 64-bit millisecond count is cut to 32 bits, so it wraps every 2^32 ms, about 49.7 days;
    // 5 s and 250000000 ns give 5250.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void SetTickCountHook(std::function<uint32_t()> hook) { TickHook() = std::move(hook); }

bool OpenUrl(const QString& url) {
    if (UrlHook()) return UrlHook()(url);
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void SetOpenUrlHook(std::function<bool(const QString&)> hook) { UrlHook() = std::move(hook); }

bool CpuHasMmx() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // When the processor does not answer leaf 1, MMX is reported as absent.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    // Bit 23 of EDX in leaf 1 is the MMX flag.
    return (edx & (1u << 23)) != 0;
#else
    // Elsewhere the fills and copies are plain memset and memcpy.
    return true;
#endif
}

}  // namespace platform
