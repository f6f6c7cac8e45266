#include "gui/DraftKeeper.h"

#include "core/AppError.h"

DraftKeeper::DraftKeeper(State state, QObject *parent)
    : QObject(parent)
    , m_state(std::move(state))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DraftKeeper::flush);
}

void DraftKeeper::adopt(std::unique_ptr<DraftStore> store)
{
    m_store = std::move(store);
    if (m_store && m_changedBeforeStore)
        m_timer.start();
    m_changedBeforeStore = false;
}

std::optional<ShopDraft> DraftKeeper::recoverable() const
{
    return m_store ? m_store->recoverable() : std::nullopt;
}

void DraftKeeper::discardRecovered()
{
    if (m_store)
        m_store->discardRecovered();
}

void DraftKeeper::leaveRecovered()
{
    if (m_store)
        m_store->leaveRecovered();
}

std::vector<DraftStore::SetAside> DraftKeeper::setAside() const
{
    return m_store ? m_store->setAside() : std::vector<DraftStore::SetAside>();
}

void DraftKeeper::changed()
{
    if (!m_store) {
        m_changedBeforeStore = true;
        return;
    }
    // Not restarted by later changes: steady typing is saved every second.
    if (!m_timer.isActive())
        m_timer.start();
}

void DraftKeeper::saved()
{
    m_savedState = withoutTime(m_state());
    flush();
}

void DraftKeeper::flush()
{
    m_timer.stop();
    if (!m_store)
        return;
    const ShopDraft state = withoutTime(m_state());
    try {
        if (!isUnsaved(state))
            m_store->remove();
        else
            m_store->save(state);
    } catch (const AppError &) {
        // A draft that cannot be written is no reason to disturb the user's
        // work; the next change tries again.
    }
}

bool DraftKeeper::isUnsaved() const
{
    return isUnsaved(withoutTime(m_state()));
}

bool DraftKeeper::isUnsaved(const ShopDraft &state) const
{
    return draft::holdsWork(state) && state != m_savedState;
}

ShopDraft DraftKeeper::withoutTime(ShopDraft draft)
{
    draft.savedAt = {};
    return draft;
}
