#pragma once

#include "core/base/Background.h"
#include "core/drafts/ShopDraft.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Keeps the editor's state in a draft file, so that closing by mistake, a
// crash or a power cut loses at most a second or two of work: written a
// second after the first unsaved change (so steady typing is saved too) and
// when the editor closes, removed while the state is as in its file (just
// opened or saved) or as at the start. The state is taken on the UI thread;
// turning it into JSON and writing it happen in the background, one write
// at a time, so typing never waits for the disk, and a newer state waiting
// to be written replaces an older one.
// Errors never stop the editor: the first draft that cannot be written is
// reported once by notKept(), and later changes try again.
class DraftKeeper : public QObject
{
    Q_OBJECT

public:
    using State = std::function<ShopDraft()>;

    explicit DraftKeeper(State state, QObject *parent = nullptr);
    // Waits at most kExitWait for the drafts handed over to be written.
    ~DraftKeeper() override;

    // How long closing waits for the last draft: one of the largest shop
    // takes a few seconds on a slow disk.
    static constexpr std::chrono::milliseconds kExitWait{10000};

    // Keeps drafts in `store`, opened (its slot claimed) by the caller;
    // until then nothing is written, and a change made before is written a
    // second after.
    void adopt(std::unique_ptr<DraftStore> store);
    // Whether drafts are being written (a store with a slot of its own).
    bool keeping() const { return m_store && m_store->isOpen(); }
    // A draft left by a program that is no longer running, to offer.
    std::optional<ShopDraft> recoverable() const;
    void discardRecovered();
    std::vector<DraftStore::SetAside> setAside() const;

    // The state changed: written within a second.
    void changed();
    // The shop stands as in its file (opened or saved): no draft until it
    // changes again.
    void saved();
    // The state as last opened or saved, or nothing when the shop differs
    // from its file whatever it holds (a final check wrote other text, a
    // draft was restored) or has none; set when the shop changes files
    // through undo, and the draft is written or removed at once.
    std::optional<ShopDraft> savedState() const { return m_savedState; }
    void setSavedState(std::optional<ShopDraft> state);
    // Lets an offered draft go, left for the next start.
    void leaveRecovered();
    // Whether the state holds work that differs from the shop's file as last
    // opened or saved: what a draft is kept for.
    bool isUnsaved() const;
    // Hands the state over to be written (or the draft to be removed) now.
    void flush();
    // Waits at most `limit` for everything handed over to be written; true
    // when it was, and the last write succeeded.
    bool finish(std::chrono::milliseconds limit);

signals:
    // A draft could not be written: drafts are not being kept. `reason` is
    // the error, in the system's words. Once a run.
    void notKept(const QString &reason);

private:
    static ShopDraft withoutTime(ShopDraft draft);
    static bool isUnsaved(const ShopDraft &state, const std::optional<ShopDraft> &savedState);
    struct Writer;
    // Writes what is handed over until nothing is left, in the background;
    // failures go to `keeper` while it lives.
    static void write(Writer &writer, Background::Job &job, DraftKeeper *keeper);
    void failed(const QString &reason);
    bool waitIdle(std::chrono::milliseconds limit);

    State m_state;
    std::shared_ptr<DraftStore> m_store;
    std::shared_ptr<Writer> m_writer;
    QTimer m_timer;
    std::optional<ShopDraft> m_savedState; // as last opened or saved
    bool m_changedBeforeStore = false;
    bool m_told = false;
    // Last, so that it goes first: a write under way is waited for (at most
    // kExitWait) while the rest still stands; one that hangs on the disk is
    // left to the system, which ends it with the program.
    Background m_background{this, kExitWait};
};
