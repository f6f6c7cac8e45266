#pragma once

// The document maker's choices taken from the fuzzer's bytes; none left: the
// lowest choice each time.

#include <QtGlobal>

#include <fuzzer/FuzzedDataProvider.h>

class FuzzChoices
{
public:
    explicit FuzzChoices(FuzzedDataProvider &in) : m_in(in) {}
    qsizetype operator()(qsizetype lo, qsizetype hi) { return m_in.ConsumeIntegralInRange<qsizetype>(lo, hi); }
    bool more() const { return m_in.remaining_bytes() > 0; }

private:
    FuzzedDataProvider &m_in;
};
