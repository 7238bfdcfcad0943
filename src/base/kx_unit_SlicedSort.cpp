// kx_unit_SlicedSort.cpp: a stable sort of a list's display order, done a slice at a time
#include "base/kx_unit_SlicedSort.h"
#include <algorithm>

namespace {

// Runs this long are sorted in one go; the merge passes start from them.
constexpr size_t kBlock = 1024;
// Elements between two looks at the clock.
constexpr size_t kChunk = 4096;

} // namespace

TSlicedSort::TSlicedSort(size_t Count)
    : m_count(Count)
{
    m_order.reserve(Count);
    if (Count > kBlock)
        m_spare.reserve(Count);
}

bool TSlicedSort::Step(size_t MinimumWork, const QDeadlineTimer& Deadline)
{
    size_t work = 0;
    while (!Done()) {
        work += step(kChunk);
        if (work >= MinimumWork && Deadline.hasExpired())
            break;
    }
    return Done();
}

size_t TSlicedSort::step(size_t Budget)
{
    const size_t n = m_count;
    switch (m_phase) {
    case TPhase::Gather:
        return offerRun(Budget, &TSlicedSort::gatherRun, TPhase::Blocks);
    case TPhase::Blocks: {
        const size_t from = m_position;
        while (m_position < n && m_position - from < Budget) {
            const size_t to = std::min(n, m_position + kBlock);
            std::stable_sort(m_order.begin() + qsizetype(m_position), m_order.begin() + qsizetype(to),
                [this](int a, int b) { return less(a, b); });
            m_position = to;
        }
        const size_t done = m_position - from;
        if (m_position == n) {
            m_phase = n > kBlock ? TPhase::Merge : TPhase::Visit;
            m_position = 0;
            m_width = kBlock;
            m_left = 0;
            m_right = std::min(n, kBlock);
        }
        return std::max<size_t>(1, done);
    }
    case TPhase::Merge:
        return mergeStep(Budget);
    case TPhase::Visit:
        return offerRun(Budget, &TSlicedSort::visitSorted, TPhase::Done);
    case TPhase::Done:
        break;
    }
    return 1;
}

size_t TSlicedSort::offerRun(size_t Budget, void (TSlicedSort::*Offer)(size_t, size_t), TPhase Next)
{
    const size_t n = m_count;
    const size_t to = std::min(n, m_position + Budget);
    if (m_position < to)
        (this->*Offer)(m_position, to);
    const size_t done = to - m_position;
    m_position = to;
    if (m_position == n) {
        m_phase = Next;
        m_position = 0;
    }
    return std::max<size_t>(1, done);
}

void TSlicedSort::gatherRun(size_t From, size_t To)
{
    // The order and the merge's spare array are written a run at a time as well: millions of
    // rows are tens of megabytes, and no one slice should pay for touching all of it.
    for (size_t row = From; row < To; ++row)
        m_order.push_back(int(row));
    if (m_count > kBlock)
        m_spare.resize(To);
    gather(From, To);
}

size_t TSlicedSort::mergeStep(size_t Budget)
{
    // One pass merges the runs [lo, mid) and [mid, hi) of length m_width in pairs into m_spare;
    // m_position is the next output, so lo is m_position rounded down to a pair's start.
    const size_t n = m_count;
    const size_t lo = m_position / (2 * m_width) * (2 * m_width);
    const size_t mid = std::min(n, lo + m_width);
    const size_t hi = std::min(n, lo + 2 * m_width);
    const size_t end = std::min(hi, m_position + Budget);
    const int* src = m_order.data();
    int* out = m_spare.data();
    const size_t from = m_position;
    while (m_position < end) {
        // Ties take the left run first: that keeps the sort stable.
        if (m_right < hi && (m_left == mid || less(src[m_right], src[m_left])))
            out[m_position++] = src[m_right++];
        else
            out[m_position++] = src[m_left++];
    }
    const size_t done = m_position - from;
    if (m_position == hi) {
        if (hi == n) {
            m_order.swap(m_spare);
            m_width *= 2;
            m_position = 0;
            if (m_width >= n) {
                m_phase = TPhase::Visit;
                m_spare = {};
                return std::max<size_t>(1, done);
            }
        }
        m_left = m_position;
        m_right = std::min(n, m_position + m_width);
    }
    return std::max<size_t>(1, done);
}
