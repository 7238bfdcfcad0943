// kx_gui_ResultOrder.h: the orders a search's result list is sorted in, each sorted a slice at a time
#pragma once
#include "base/kx_unit_SlicedSort.h"
#include <functional>
#include <memory>
#include <vector>

struct TSearchRow;

/// A list's display order: the rows of Shown, then the rows after them in the search's order
/// up to Count. An empty Shown is the search's own order, which takes no index per row.
struct TDisplayOrder
{
    std::vector<int> Shown;
    size_t Count = 0;

    int Row(size_t Position) const { return Position < Shown.size() ? Shown[Position] : int(Position); }
};

/// A sort of a result list's display order. Made with rows to shade by, it also works out,
/// for each display row of the sorted order, whether its group is a shaded one: every second
/// group, the first not.
class TListOrder : public TSlicedSort
{
public:
    using TSlicedSort::TSlicedSort;
    std::vector<bool> Bands; // per display row, once done; empty without rows to shade by
};

/// Orders by one key per row (Value of the row's index); texts compare code unit by code unit,
/// with case. ShadeBy: the rows whose groups shade the list, or nullptr.
template <typename T>
std::unique_ptr<TListOrder> OrderByValue(
    TDisplayOrder Order, std::function<T(size_t Row)> Value, bool Descending, const std::vector<TSearchRow>* ShadeBy);

/// Orders by the entries' names, as OrderByValue orders texts, without a copy of each name.
std::unique_ptr<TListOrder> OrderByName(
    TDisplayOrder Order, const std::vector<TSearchRow>& Rows, bool Descending, const std::vector<TSearchRow>* ShadeBy);

/// Duplicates stand grouped: by name without regard to case, then the group, then volume and
/// path, so the copies of one file stand together. Shaded by their groups.
std::unique_ptr<TListOrder> DuplicateArrangement(TDisplayOrder Order, const std::vector<TSearchRow>& Rows);
