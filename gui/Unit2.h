#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class TForm2;
}

// The final check: the whole document, editable, before it is written.
// "Готово" writes what the box holds; a note beside the buttons says whether
// that is well-formed XML.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // Shows `documentText` for a final check; "Готово" writes the text as
    // edited to `path`. Tells whether it was written.
    bool check(const QString &documentText, const QString &path);

    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateXmlStatus();

    std::unique_ptr<Ui::TForm2> ui;
    QString m_document;
    QString m_path;
    bool m_written = false;
    QTimer m_checkTimer;
    bool m_shown = false;
};
