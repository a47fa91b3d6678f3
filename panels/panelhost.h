// The panel host: creates the sixty-one parameter panels (index = catalogue
// position, 0 the Blank panel; a kind that the current kind set does not run
// has a null entry) as hidden children of the main window, shows
// the one of the entry being edited and destroys them at exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script.h"

class QWidget;
class CEffectPanel;

extern std::vector<CEffectPanel*> g_panels;

// The panels set g_addFailed when the record of a new entry cannot be
// allocated; showing the Blank panel clears g_treeEffectSelected. Both belong
// to the script editing state (script.h).

// Creates every panel and its default record (g_defaultRecords is refilled);
// each panel's top-left corner lies 2 pixels right of and 9 pixels below the
// top-left corner of the panel area (group box 1001), in mainWindow's
// coordinates.
void CreateEffectPanels(QWidget* mainWindow, QWidget* panelArea);
// Hides every panel, then shows and loads the panel of the effect with this
// catalogue name ("Blank" for none). While g_addingEffect is 1 the panel
// first appends a new record at g_effectCount. An empty name does nothing.
void ShowEffectPanel(const char* name);
// File > New with a background picture (g_addingEffect is 1): the Image File
// panel appends its record at g_effectCount with the picture resampled over
// the whole canvas. False when the kind set has no Image File panel or the
// record was not made (g_addFailed = 1 when memory ran out).
bool AddImageFileRecord(const uint8_t* pixels, int width, int height);
void DestroyEffectPanels();

// The help file of the panels' own dialogs (F1 in the Image File panel's
// picture dialog shows its page there), which only the shell knows: it
// names the file as it is at the moment of asking. Without it (an empty
// function or an empty name) those dialogs have no help.
void SetPanelHelpFile(std::function<std::string()> path);
std::string PanelHelpFile();
