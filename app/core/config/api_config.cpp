/*
 * Joins base and path without adding or checking a slash; throws until the environment is loaded.
 */
#include "core/config/api_config.h"

#include "core/api_helper/end_points.h"
#include "core/config/env_config.h"

QString ApiConfig::uploadToPowerSync()
{
    return EnvConfig::apiBaseUrl() + EndPoints::powerSyncUpload;
}

QString ApiConfig::pendingSyncDumps()
{
    return EnvConfig::apiBaseUrl() + EndPoints::powerSyncPendingDumps;
}
