// kx_unit_SlicedSort.h: a stable sort of a list's display order, done a slice at a time
#pragma once
#include <QDeadlineTimer>
#include <vector>

/// Sorts the rows 0 .. n-1 in slices, so that the window's thread can let events run between
/// them while millions of rows are sorted. The result is that of std::stable_sort with less().
/// First gather() is offered every row, so a subclass can take the rows' keys (a slice at a
/// time, as reading them may be slow); then the order is merge sorted; at last visitSorted()
/// is offered every position of the sorted order.
class TSlicedSort
{
public:
    explicit TSlicedSort(size_t Count);
    virtual ~TSlicedSort() = default;
    TSlicedSort(const TSlicedSort&) = delete;
    TSlicedSort& operator=(const TSlicedSort&) = delete;

    /// Works through at least MinimumWork elements, then on until Deadline; true once done.
    bool Step(size_t MinimumWork, const QDeadlineTimer& Deadline);
    bool Done() const { return m_phase == TPhase::Done; }
    /// The sorted order, once Done.
    std::vector<int>& Order() { return m_order; }

protected:
    /// The keys of rows [From, To), offered in ascending runs that cover 0 .. n-1 once.
    virtual void gather(size_t From, size_t To) = 0;
    virtual bool less(int A, int B) const = 0;
    /// Positions [From, To) of the sorted order, offered in ascending runs.
    virtual void visitSorted(size_t From, size_t To)
    {
        Q_UNUSED(From);
        Q_UNUSED(To);
    }

private:
    enum class TPhase { Gather, Blocks, Merge, Visit, Done };
    size_t step(size_t Budget); // returns the elements worked through
    // Offers the next run of positions, Budget at most, to Offer; after the last, goes on to Next.
    size_t offerRun(size_t Budget, void (TSlicedSort::*Offer)(size_t, size_t), TPhase Next);
    void gatherRun(size_t From, size_t To);
    size_t mergeStep(size_t Budget);

    size_t m_count;
    std::vector<int> m_order;
    std::vector<int> m_spare; // the merge passes write here, then the two change places
    TPhase m_phase = TPhase::Gather;
    size_t m_position = 0; // in Gather, Blocks, Visit: the next element; in Merge: the next output
    size_t m_width = 0; // Merge: the length of the sorted runs being merged in pairs
    size_t m_left = 0, m_right = 0; // Merge: the next element of the pair's two runs
};
