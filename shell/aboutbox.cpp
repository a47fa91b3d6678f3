/*
 * Creates the frameless, fixed-size About popup and loads its picture when the dialog initializes.
 * Paint fills the window colour and draws the picture. A left click, OK or Cancel clears the
 * picture and then ends the dialog, so Picture() reads null afterwards.
 */
#include "aboutbox.h"

#include <QMouseEvent>
#include <QPainter>

CAboutDlg::CAboutDlg(QWidget* parent) : platform::CDialogBase(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("CAboutDlg"));
    setFixedSize(platform::DluRect(0, 0, 239, 127).size());
}

bool CAboutDlg::OnInitDialog() {
    m_picture = QImage(QStringLiteral(":/images/about159.png")).convertToFormat(QImage::Format_RGB32);
    return true;
}

void CAboutDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The source rectangle limits drawing to 358 x 206 pixels at the corner, even if the image
    // file is larger.
    if (!m_picture.isNull()) painter.drawImage(QPoint(0, 0), m_picture, QRect(0, 0, kPictureWidth, kPictureHeight));
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnOK();
}

void CAboutDlg::OnOK() {
    m_picture = QImage();
    EndDialog(platform::kIdOk);
}

void CAboutDlg::OnCancel() {
    m_picture = QImage();
    EndDialog(platform::kIdCancel);
}
