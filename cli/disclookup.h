// The disc's ids and its online lookup for quillmere-rip: the first release found is used, the
// others are listed on standard error, --release picks another.
#pragma once

#include <QJsonObject>
#include <QString>

#include "disc.h"
#include "lookupids.h"
#include "release.h"

namespace qm::cli {

struct LookupRequest {
  bool enabled = true;  // false: --no-lookup, or the lookup setting is off; nothing is sent
  int release = 0;      // 1-based; 0 takes the first
};

struct DiscLookup {
  std::optional<lookup::DiscIds> ids;  // nullopt when the drive gives no table of contents
  bool asked = false;                  // a lookup ran (or came from the cache)
  lookup::LookupResult result;
  int chosen = 0;  // 1-based release merged into the disc, 0 none
};

// Computes the ids and, when enabled, looks the disc up and fills what the disc's CD-TEXT left
// empty in `info` from the chosen release. False with `error` when --release names no release.
bool LookUpDisc(DWORD drive, const LookupRequest& request, DiscInfo* info, DiscLookup* out,
                QString* error);

// The ids and the lookup as "info --json" shows them.
void AddLookupJson(const DiscLookup& lookup, QJsonObject* root);

// The saved "Look up disc information online" setting.
bool LookupSettingOn();

}  // namespace qm::cli
