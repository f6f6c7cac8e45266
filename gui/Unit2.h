#pragma once

#include "ui_Unit2.h"

#include <QDialog>
#include <QTimer>

// The final check: the whole document, editable, before it is written.
// "Готово" writes what the box holds; a note beside the buttons says whether
// that is well-formed XML.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();

    Ui::TForm2 ui;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateXmlStatus();

    QTimer m_checkTimer;
    bool m_shown = false;
};

extern TForm2 *Form2;
