// The style being edited, as the window shows it: its file, its name, the
// start of every window title, its default seamless flag and its author's
// remark. Open, Save As and New change it; the title, the exchanged texts
// and the export dialog's proposed name read it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class WindowPort;

extern std::string g_appTitle;   // the profile's title
extern std::string g_stylePath;  // "Untitled.vef" until opened or saved
extern std::string g_styleName;  // the file's name without folder and extension
// 1: a new entry is seamless; also the style's Seamless text.
extern uint8_t g_defaultSeamless;
// The Author's Remark, as exchanged with its edit.
extern QString g_styleRemark;

// An untitled style: "Untitled.vef", the profile's title.
void SetUntitledStyle();
// g_appTitle + " - " + the style file's name.
QString StyleWindowTitle();

// File > New's empty style, in the program and the plug-in: the script state
// reset (the entry held by Copy stays), then firstEntries (New's picture),
// entry 0 seamless as g_defaultSeamless, generator 1, no remark, Auto
// Generate on, "Ready" unless the status text is kept, the canvas and the
// script replaced, a forced render, the controls' values taken and the style
// not modified. The store, the style's name and its seamless default are the
// caller's, set before.
void StartEmptyStyle(WindowPort& port, const std::function<void()>& firstEntries = {});
