// Cabinet parameter pack files of the run-data root.
#include <spdlog/spdlog.h>

#include "miravo/CMiravoTrans.h"

void CMiravoTrans::DeleteAllPackParams()
{
    ++m_deleteAllPackParamsCalls;
    spdlog::info("CMiravoTrans/DeleteAllPackParams: pack files of the run-data root left as they are");
}
