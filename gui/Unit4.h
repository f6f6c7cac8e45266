#pragma once

#include "core/Catalog.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class Tss;
}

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
    ~Tss() override;

    // Shows the splash and starts its timer: the start-up work runs a second later.
    void start();
    // The one-shot start-up tick, a second after start().
    void Timer1Timer();
    // The start-up work: reads the catalog, hides the splash and hands the
    // catalog over (catalogLoaded).
    void LoadCatalog();

    // Where the catalog is read from: by its look-up order (the user's own
    // catalog, else "items.ini" beside the executable) unless the owner
    // names one.
    void setCatalogPath(const QString &path) { m_catalogPath = path; }
    // The catalog read by LoadCatalog, handed over once.
    Catalog takeCatalog() { return std::move(m_catalog); }

    QTimer Timer1;

signals:
    // The catalog is read (takeCatalog) and the splash is hidden.
    void catalogLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setStatus(const QString &text);

    std::unique_ptr<Ui::Tss> ui;
    QString m_catalogPath;
    Catalog m_catalog;
};
