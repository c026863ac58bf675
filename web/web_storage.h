// The page's saved data: one IndexedDB store shared by every tab of the page, key by key (page_glue.js).
#pragma once

namespace Quorvel_tangram::web {

/// Where the game's database lives in the page's file system: this tab's working copy, in memory.
inline constexpr const char* kDataDir = "/data";

/// Opens the shared store and reads it; the page then calls tangramStorageReady.
void openStorage();
/// Fills the opened game database with what the shared store holds (and, once, with the earlier page's
/// saved file), then sends every change the game makes to the shared store.
void joinSharedStorage();

/// Takes the records that another tab stored (or the whole store, read again) from the page and shows the
/// progress they bring.
void adoptOutsideRecords();

}  // namespace Quorvel_tangram::web
