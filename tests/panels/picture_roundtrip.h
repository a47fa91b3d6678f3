// A picture entry's trip through a style file: the style saved and opened
// again through the main window's commands.
#pragma once

#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands.h"
#include "mainwindow.h"
#include "render.h"
#include "script.h"
#include "stylefiles.h"

// Saves the one-entry style to path and opens it again; the entry opened
// must be the record as it was but for its packed size (bytes 52..55, which
// the file sets). Returns the opened entry, or nullptr after a failure.
inline const EffectRecord* SaveAndOpenPictureStyle(CMainDlg& window, const QString& path) {
    EXPECT_EQ(g_effectCount, 1);
    if (g_effectCount != 1) return nullptr;
    const EffectRecord& saved = *g_effectList[0];
    const std::vector<uint8_t> record(saved.bytes(), saved.bytes() + saved.size);
    SetSaveStyleDialogHook([&](const QString&) { return path; });
    window.OnCommand(cmd::FileSaveAs);
    EXPECT_TRUE(QFileInfo::exists(path));
    SetOpenStyleDialogHook([&](const QString&) { return path; });
    window.OnCommand(cmd::FileOpen);
    EXPECT_EQ(g_effectCount, 1);
    if (g_effectCount != 1) return nullptr;
    const EffectRecord& opened = *g_effectList[0];
    EXPECT_EQ(opened.size, int32_t(record.size()));
    if (opened.size != int32_t(record.size())) return nullptr;
    EXPECT_EQ(std::memcmp(opened.bytes(), record.data(), 52), 0);
    EXPECT_EQ(std::memcmp(opened.bytes() + 56, record.data() + 56, record.size() - 56), 0);
    return &opened;
}
