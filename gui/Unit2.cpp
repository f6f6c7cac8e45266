#include "gui/Unit2.h"

#include "core/MultisellDocument.h"
#include "core/XmlCheck.h"
#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "gui/PlainText.h"
#include "ui_Unit2.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

TForm2::TForm2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    setFixedSize(565, 302);
    setFont(fonts::sans(11));
    ui->Memo1->setFont(fonts::fixed());
    ui->Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #7f8a99; }"));
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    ui->Memo1->installEventFilter(this);

    // A failed write keeps the window open with the text as edited, after
    // the error box: the user can copy it, try again or cancel.
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] {
        guarded([this] { BitBtn1Click(); });
        if (m_written)
            accept();
    });
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Checked a moment after the last keystroke, so typing stays smooth in a
    // large document.
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(150);
    connect(&m_checkTimer, &QTimer::timeout, this, &TForm2::updateXmlStatus);
    connect(ui->Memo1, &QPlainTextEdit::textChanged, &m_checkTimer, qOverload<>(&QTimer::start));
}

TForm2::~TForm2() = default;

bool TForm2::check(const QString &documentText, const QString &path)
{
    m_document = documentText;
    m_path = path;
    m_written = false;
    exec();
    return m_written;
}

void TForm2::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ui->Memo1->setFocus(Qt::TabFocusReason);
        // Centred this once; later showings keep the place the user left it in.
        setAttribute(Qt::WA_Moved);
    }
}

void TForm2::FormShow()
{
    ui->Memo1->setPlainText(m_document);
    ui->Memo1->moveCursor(QTextCursor::End);
    ui->Memo1->ensureCursorVisible();
    m_checkTimer.stop();
    updateXmlStatus();
}

void TForm2::BitBtn1Click()
{
    multisell::writeDocument(plainText(ui->Memo1), m_path);
    m_written = true;
}

void TForm2::updateXmlStatus()
{
    const XmlCheck check = checkXml(plainText(ui->Memo1));
    if (check.wellFormed) {
        ui->xmlStatus->setText(QStringLiteral("XML без ошибок"));
        ui->xmlStatus->setStyleSheet(QStringLiteral("color: #1e7b34;"));
        ui->xmlStatus->setToolTip(QString());
    } else {
        ui->xmlStatus->setText(QStringLiteral("Ошибка XML: строка %1, столбец %2").arg(check.line).arg(check.column));
        ui->xmlStatus->setStyleSheet(QStringLiteral("color: #b3261e;"));
        ui->xmlStatus->setToolTip(check.message);
    }
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in the text does nothing (on a button it cancels, as usual).
    if (watched == ui->Memo1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(watched, event);
}
