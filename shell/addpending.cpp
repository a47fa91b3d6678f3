/*
 * Builds the fixed-size warning dialog with its centred text, framed picture and default OK
 * button. It also provides RefuseWhileAdding, which commands call first: only when g_addingEffect
 * equals 1 does it beep, run the warning modally and return true.
 */
#include "addpending.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "render.h"
#include "system.h"

CAddPendingWarningDlg::CAddPendingWarningDlg(QWidget* parent) : CDialogBase(parent) {
    setWindowTitle("Warning...");
    setFixedSize(platform::DluRect(0, 0, 165, 125).size());
    auto* text = platform::PlaceControl(new QLabel("Press \"Add\" or \"Cancel\" button before", this), -1, 7, 7,
                                        151, 10);
    text->setAlignment(Qt::AlignCenter);
    auto* frame = new QLabel(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    const QPixmap picture(":/images/bitmap306.png");
    if (!picture.isNull()) frame->setPixmap(picture);
    frame->setAlignment(Qt::AlignCenter);
    // The frame is two pixels wider and taller than 196 x 119 to hold its box border. It is
    // centred across the dialog: a 330-pixel dialog puts it at x 66.
    const int frameW = 196 + 2, frameH = 119 + 2;
    frame->setGeometry((width() - frameW) / 2, platform::DluToPixelsY(20), frameW, frameH);
    auto* ok = platform::PlaceControl(new QPushButton("OK", this), platform::kIdOk, 57, 104, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

bool RefuseWhileAdding(QWidget* parent) {
    // Any value other than 1, not just 0, lets the command go ahead.
    if (g_addingEffect != 1) return false;
    platform::Beep(platform::BeepKind::Exclamation);
    CAddPendingWarningDlg warning(parent);
    warning.DoModal();
    return true;
}
