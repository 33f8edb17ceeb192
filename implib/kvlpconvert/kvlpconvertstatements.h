#pragma once
// The statement texts of the KVL-P table conversion and of its
// administrative structure load, each list defined beside its statements.
#include "dblib/dblib.h"

VSqlTexts KvlpConvertStatementTexts();

VSqlTexts KvlpAdminStatementTexts();
VSqlTexts KvlpWayStatementTexts();
VSqlTexts KvlpKmStatementTexts();
VSqlTexts KvlpStretchStatementTexts();
VSqlTexts KvlpStationStatementTexts();
VSqlTexts KvlpTestRunStatementTexts();
VSqlTexts KvlpStructureStatementTexts();
