// Tools > Resample: the Resample dialog (template 314) asks for a new image
// size, keeping the proportions of the current image on request; the
// command then makes the image store again at that size, brings every
// picture record to it and renders the whole script.
//
// The dialog only returns the size: AllocImageStore stays the one writer of
// the canvas size. A size the store cannot hold is brought inside its limits
// with the aspect kept, and a store the memory cannot hold leaves the image
// and the style as they were.
#pragma once

#include <QString>
#include <cstdint>

#include "dialog.h"
#include "feature.h"

class QCheckBox;
class QLineEdit;

class CResampleDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    static constexpr int32_t kMinSide = 16;
    static constexpr int32_t kMaxSide = 30000;

    explicit CResampleDlg(QWidget* parent = nullptr);

    // After OK: the new size.
    int32_t NewWidth() const { return m_newWidth; }
    int32_t NewHeight() const { return m_newHeight; }

    // The other side that keeps the proportions of the current image:
    // the integer part of to / from x side in extended precision, limited
    // to the 32-bit range before it is converted.
    static int32_t ProportionalSide(int32_t to, int32_t from, int32_t side);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool save) override;
    void OnOK() override;
    // F1: the dialog's page of the help.
    void OnHelpInfo() override;

private:
    // An edit of the width (or the height) sets the other side when the
    // proportions are kept.
    void OnSideEdited(bool width);
    void OnReset();

    QLineEdit* m_widthEdit = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    QCheckBox* m_constrainBox = nullptr;
    QString m_widthText;
    QString m_heightText;
    bool m_constrain = true;
    int32_t m_newWidth = 0;
    int32_t m_newHeight = 0;
};

class CResample : public Feature {
public:
    explicit CResample(WindowPort& port) : m_port(port) {}

    bool RunCommand(int id) override;
    void OnResample();

private:
    WindowPort& m_port;
};
