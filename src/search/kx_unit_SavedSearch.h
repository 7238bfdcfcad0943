// kx_unit_SavedSearch.h: search criteria kept in a ".KXS" profile file
#pragma once
#include "search/kx_unit_SearchCriteria.h"
#include <QString>

/// Writes the eighteen saved criteria into the section "Search" of FileName, replacing those
/// keys and keeping every other key and section. False when the file exists but cannot be
/// read, or cannot be written.
bool SaveSearchFile(const QString& FileName, const TSearchCriteria& Criteria);

/// Reads the saved criteria into Criteria. A missing file, section or key, or a value that does
/// not parse, leaves that criterion as it was; a size sign or unit outside its list becomes -1.
/// False when the file cannot be read. Dates use the system's short date format.
bool LoadSearchFile(const QString& FileName, TSearchCriteria& Criteria);
