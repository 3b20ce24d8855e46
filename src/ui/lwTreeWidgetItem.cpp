#include "lwTreeWidgetItem.h"

lwTreeWidgetItem::~lwTreeWidgetItem() = default;
