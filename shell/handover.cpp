#include "handover.h"

#include <QIcon>
#include <QToolButton>

#include "commands.h"
#include "dialog.h"
#include "windowport.h"

namespace {

const CommandRow<CHandOver> kCommands[] = {
    {ctl::MoveImageToEditor, [](CHandOver& h) { h.OnMoveImageToEditor(); }},
};

}  // namespace

CHandOver::CHandOver(WindowPort& port) : m_port(port) {
    QToolButton* apply = platform::IconButton(port.Client(), ctl::MoveImageToEditor, 451, 299, 49, 12);
    apply->setIcon(QIcon(":/images/icon128_16.png"));
    apply->setToolTip("Move Image to Graphic Editor");
}

bool CHandOver::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CHandOver::OnMoveImageToEditor() {
    // The image goes to the host while the planes still stand; the exit path
    // frees them afterwards.
    if (m_handOver) m_handOver();
    m_port.Exit();
}
