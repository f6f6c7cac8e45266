#pragma once

#include "ui_Unit4.h"

#include <QString>
#include <QTimer>
#include <QWidget>

// The splash and start-up window, the application's main window: shown while
// the item catalog is read, hidden for the rest of the run; closing it ends
// the program.
class Tss : public QWidget
{
    Q_OBJECT

public:
    // RGB(0, 255, 16): pixels of this colour in the picture are see-through.
    static constexpr QRgb kTransparentColor = 0xFF00FF10;

    explicit Tss(QWidget *parent = nullptr);

    // The one-shot start-up tick, a second after creation.
    void Timer1Timer();
    // The start-up work: reads the catalog into the picker, then hands over
    // to the editor.
    void LoadCatalog();

    // "items.ini" beside the executable; tests point it elsewhere.
    QString catalogPath;

    Ui::Tss ui;
    QTimer Timer1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setStatus(const QString &text);
};

extern Tss *ss;
