#include "gui/Unit2.h"

#include "core/format/MultisellDocument.h"
#include "core/base/Translations.h"
#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "gui/PlainText.h"
#include "ui_Unit2.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>

#include <algorithm>
#include <utility>

namespace {

// Where an entry of the list points in the text.
constexpr int kLineRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;

// A finding's message on one line and short enough to draw at once (an
// attribute's value is quoted in it, and may be huge or span lines).
QString listedMessage(QString message)
{
    constexpr qsizetype kMaxChars = 300;
    if (message.size() > kMaxChars) {
        message.truncate(kMaxChars - 1);
        message += u'…';
    }
    for (QChar &c : message) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return message;
}

// The notes' colours: all is well, a warning, a fault.
constexpr QRgb kGood = 0x1e7b34;
constexpr QRgb kWarned = 0x8a5300;
constexpr QRgb kBad = 0xb3261e;

// A note beside the buttons in its colour. Through the palette, not a style
// sheet: a label given a style sheet takes the style's font in place of the
// window's, and grows.
void showNote(QLabel *note, const QString &text, QRgb colour)
{
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    note->setPalette(palette);
    note->setText(text);
}

} // namespace

TForm2::TForm2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm2>())
{
    setFont(fonts::sans(11)); // first, so the controls are made with it
    ui->setupUi(this);
    setFixedSize(size());
    ui->Memo1->setFont(fonts::fixed());
    // The text and the list of findings framed alike.
    const QString frame = QStringLiteral(" { border: 1px solid #7f8a99; }");
    ui->Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit") + frame);
    ui->findings->setStyleSheet(QStringLiteral("QListWidget") + frame);
    ui->Memo1->installEventFilter(this);
    ui->findings->installEventFilter(this);
    connect(ui->findings, &QListWidget::itemClicked, this, &TForm2::goToFinding);

    // A failed write keeps the window open with the text as edited, after
    // the error box: the user can copy it, try again or cancel.
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] {
        guarded([this] { BitBtn1Click(); });
        if (m_written)
            accept();
    });
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    profileboxes::fill(ui->serverProfile, ui->serverScope);
    profileboxes::show(ui->serverProfile, ui->serverScope, {}, QString());
    for (QComboBox *box : {ui->serverProfile, ui->serverScope}) {
        connect(box, &QComboBox::activated, this, [this] {
            const ProfileChoice::InForce chosen = profileboxes::chosen(ui->serverProfile, ui->serverScope);
            emit serverProfileChosen(chosen.server, chosen.scope);
        });
    }

    // Checked a moment after the last keystroke, so typing stays smooth in a
    // large document.
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(150);
    connect(&m_checkTimer, &QTimer::timeout, this, &TForm2::updateChecks);
    connect(ui->Memo1, &QPlainTextEdit::textChanged, &m_checkTimer, qOverload<>(&QTimer::start));
}

TForm2::~TForm2() = default;

void TForm2::setShopCheck(ShopCheck shopCheck)
{
    m_shopCheck = std::move(shopCheck);
}

void TForm2::setServerProfile(const ProfileChoice::InForce &inForce, const QString &folder)
{
    profileboxes::show(ui->serverProfile, ui->serverScope, inForce, folder);
    if (inForce.server == m_server)
        return;
    m_server = inForce.server;
    if (isVisible()) {
        m_checkTimer.stop();
        updateChecks();
    }
}

bool TForm2::check(const QString &documentText, const QString &path, bool othersFile)
{
    m_document = documentText;
    m_path = path;
    m_othersFile = othersFile;
    m_written = false;
    m_writtenText.clear();
    showTarget();
    exec();
    return m_written;
}

void TForm2::showTarget()
{
    const QString full = QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath());
    const QString first = tr("Запишется в %1");
    // The name stays whole; a long folder gives way in the middle.
    const QFontMetrics metrics = ui->target->fontMetrics();
    const int room = ui->target->width() - metrics.horizontalAdvance(first.arg(QString())) - 4;
    const QString shown = first.arg(metrics.elidedText(full, Qt::ElideMiddle, std::max(room, 40)));
    const QString second = m_othersFile
                               ? tr("Такой файл уже есть, и он не этого магазина: он заменится, прежний вернёт меню "
                                    "кнопки открытия. Правки здесь идут только в файл, не в магазин редактора.")
                               : tr("Правки здесь идут только в файл, не в магазин редактора.");
    showNote(ui->target, shown + u'\n' + second, m_othersFile ? kWarned : QRgb(0x202020));
    ui->target->setToolTip(full);
}

void TForm2::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Loaded at the first showing, not at start-up: they come from image files.
        ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
        ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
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
    updateChecks();
}

void TForm2::BitBtn1Click()
{
    const QString text = plainText(ui->Memo1);
    multisell::writeDocument(text, m_path);
    m_written = true;
    m_writtenText = text;
}

void TForm2::updateChecks()
{
    const QString text = plainText(ui->Memo1);
    if (!m_shopCheck) {
        showXmlStatus(shopxml::check(text));
        showFindings({}, {});
        return;
    }
    // The shop check reads the XML too and ends at its first fault: one
    // reading for the note and the list, which then agree on the place.
    QList<shopcheck::Finding> findings;
    const shopcheck::Counts counts =
        m_shopCheck(text, m_path, kMaxListed, [&findings](shopcheck::Finding &&f) { findings.append(std::move(f)); });
    if (m_server != profile::Server::Enchant) {
        // A server's errors are not the XML's: its own verdict for the note.
        showXmlStatus(shopxml::check(text));
        showFindings(std::move(findings), counts);
        return;
    }
    std::optional<shopxml::Fault> xml;
    const auto fault = std::find_if(findings.cbegin(), findings.cend(), [](const shopcheck::Finding &f) {
        return f.severity == shopcheck::Severity::Error;
    });
    if (fault != findings.cend())
        xml = shopxml::Fault{0, spoken(fault->messageRu, fault->message), fault->line, fault->column};
    showXmlStatus(xml);
    showFindings(std::move(findings), counts);
}

void TForm2::showXmlStatus(const std::optional<shopxml::Fault> &fault)
{
    m_xmlFault = fault.has_value();
    if (!fault) {
        showNote(ui->xmlStatus, tr("XML без ошибок"), kGood);
        ui->xmlStatus->setToolTip(QString());
        return;
    }
    const QString line = QString::number(fault->line);
    const QString column = QString::number(fault->column);
    const QString place = tr("Ошибка XML: строка %1, столбец %2").arg(line, column);
    // A far place in a huge document still fits on the note's one line.
    const bool fits = ui->xmlStatus->fontMetrics().horizontalAdvance(place) <= ui->xmlStatus->width();
    showNote(ui->xmlStatus, fits ? place : tr("Ошибка XML: %1:%2").arg(line, column), kBad);
    ui->xmlStatus->setToolTip(fits ? fault->message : place + u'\n' + fault->message);
}

void TForm2::showFindings(QList<shopcheck::Finding> findings, const shopcheck::Counts &counts)
{
    // The count is of warnings only: a fault of the XML itself is told by
    // the note beside the buttons, and listed so that it can be reached.
    if (!m_shopCheck) {
        ui->warningCount->clear();
    } else {
        const qsizetype warnings = counts.warnings;
        // Nothing past an XML fault is checked: "no warnings" would promise
        // what was never looked at.
        const QString count = QString::number(warnings);
        // The errors of a server's profile beside the XML's: the file it refuses, skips or stops on.
        const qsizetype errors = m_server == profile::Server::Enchant || m_xmlFault
                                     ? 0
                                     : std::count_if(findings.cbegin(), findings.cend(), [](const shopcheck::Finding &f) {
                                           return f.severity == shopcheck::Severity::Error;
                                       });
        if (errors > 0)
            showNote(ui->warningCount, tr("Ошибок: %1, предупреждений: %2").arg(QString::number(errors), count), kBad);
        else if (m_xmlFault)
            showNote(ui->warningCount,
                     warnings == 0 ? tr("Проверено до ошибки XML") : tr("Предупреждений: %1 до ошибки XML").arg(count),
                     kWarned);
        else if (warnings == 0)
            showNote(ui->warningCount, tr("Предупреждений нет"), kGood);
        else
            showNote(ui->warningCount, tr("Предупреждений: %1").arg(count), kWarned);
    }
    if (findings == m_listed && counts.unreported == m_unlisted)
        return; // typing that changes no finding leaves the list, and its scrolling, alone
    m_listed = std::move(findings);
    m_unlisted = counts.unreported;

    QListWidget *list = ui->findings;
    list->setUpdatesEnabled(false);
    list->clear();
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon errorIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    for (const shopcheck::Finding &finding : std::as_const(m_listed)) {
        const QString text = tr("Строка %1: %2").arg(QString::number(finding.line), listedMessage(spoken(finding.messageRu, finding.message)));
        auto *item = new QListWidgetItem(finding.severity == shopcheck::Severity::Error ? errorIcon : warningIcon, text);
        item->setData(kLineRole, finding.line);
        item->setData(kColumnRole, finding.column);
        item->setToolTip(text);
        list->addItem(item);
    }
    if (m_unlisted > 0) {
        auto *rest = new QListWidgetItem(tr("… и ещё %1").arg(QString::number(m_unlisted)));
        rest->setFlags(Qt::ItemIsEnabled);
        list->addItem(rest);
    }
    list->setUpdatesEnabled(true);
}

void TForm2::goToFinding(const QListWidgetItem *item)
{
    if (!item || !item->data(kLineRole).isValid())
        return;
    // The text may have changed since the list was filled: a line that is
    // gone is not gone to, a column past its line's end goes to the end.
    const QTextBlock block = ui->Memo1->document()->findBlockByNumber(item->data(kLineRole).toInt() - 1);
    if (!block.isValid())
        return;
    const int column = std::clamp(item->data(kColumnRole).toInt() - 1, 0, block.length() - 1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + column);
    ui->Memo1->setTextCursor(cursor);
    ui->Memo1->setFocus(Qt::OtherFocusReason);
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on an entry of the list goes there; it must not reach the dialog,
    // where it would press "Готово".
    if (watched == ui->findings && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goToFinding(ui->findings->currentItem());
            return true;
        }
    }
    // Esc in the text does nothing (on a button it cancels, as usual).
    if (watched == ui->Memo1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(watched, event);
}
