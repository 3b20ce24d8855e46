#pragma once

#include "InfoTable.h"

class LockwardenConnection;
class QStandardItemModel;
struct DvSysConfStruct;
struct LwStatusValues;

// The two-column table of a lock system's settings ("Einstellung" / "Wert"), built from a copy
// of its status block and its configuration record. Sends nothing to the lock; safe on any
// thread because it only reads the copies it is given.
InfoTable buildSettingsTable(const LwStatusValues &status, const DvSysConfStruct &record);
// The same table for a lock system as it stands: copies of its status block and configuration
// record, each taken in one step under the lock that guards it. Callable from any thread.
InfoTable buildSettingsTable(const LockwardenConnection *connection);

// Puts `table` into `model`: with `useHeader` the first row's texts become the horizontal
// header and the data starts at the second row. HTML cells set no item.
void fillItemModel(QStandardItemModel *model, const InfoTable &table, bool useHeader);
