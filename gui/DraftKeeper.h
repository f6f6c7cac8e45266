#pragma once

#include "core/ShopDraft.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// Keeps the editor's state in a draft file, so that closing by mistake, a
// crash or a power cut loses at most a second or two of work: written a
// second after the first unsaved change (so steady typing is saved too) and
// when the editor closes, removed while the state is as in its file (just
// opened or saved) or as at the start. Errors never stop the editor: a draft that cannot be written is
// simply not there.
class DraftKeeper : public QObject
{
    Q_OBJECT

public:
    using State = std::function<ShopDraft()>;

    explicit DraftKeeper(State state, QObject *parent = nullptr);

    // Keeps drafts in `store`, opened (its slot claimed) by the caller;
    // until then nothing is written, and a change made before is written a
    // second after.
    void adopt(std::unique_ptr<DraftStore> store);
    // A draft left by a program that is no longer running, to offer.
    std::optional<ShopDraft> recoverable() const;
    void discardRecovered();
    std::vector<DraftStore::SetAside> setAside() const;

    // The state changed: written within a second.
    void changed();
    // The shop stands as in its file (opened or saved): no draft until it
    // changes again.
    void saved();
    // Lets an offered draft go, left for the next start.
    void leaveRecovered();
    // Writes (or removes) the draft now.
    void flush();
    // Whether the state holds work that differs from the shop's file as last
    // opened or saved: what a draft is kept for.
    bool isUnsaved() const;

private:
    static ShopDraft withoutTime(ShopDraft draft);
    bool isUnsaved(const ShopDraft &state) const;

    State m_state;
    std::unique_ptr<DraftStore> m_store;
    QTimer m_timer;
    std::optional<ShopDraft> m_savedState; // as last opened or saved
    bool m_changedBeforeStore = false;
};
