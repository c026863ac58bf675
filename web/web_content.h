// The content the page fetches after start-up: each level's picture on demand, and the music.
#pragma once

#include <functional>
#include <string>

namespace Quorvel_tangram::web {

/// Where fetched files land in the page's file system: the second resource root, after the preloaded
/// content.
inline constexpr const char* kFetchedRoot = "/remote";

/// The picture fetcher of engine::Resources: fetches file (relative to the page, so the page works
/// from any folder of a web server) into kFetchedRoot and calls done on the main thread. A failure that
/// may pass (no network, a server error) is retried after pictureRetryDelaySeconds while the page shows
/// a quiet note; done(false) comes only when the server has no such file.
void fetchPicture(const std::string& file, std::function<void(bool arrived)> done);

/// Shows or hides the page's note that the picture of the level on the board is late; each frame calls
/// it, since the player may open a level whose picture was failing already (fetched ahead).
void updateLateNotice();

/// Tries every picture that waits for its next attempt at once (the browser is online again).
void retryPicturesNow();

/// The longest wait between two attempts at a picture.
inline constexpr int kPictureRetryMaxSeconds = 30;

/// The wait before the next attempt after `failures` failed ones: 1, 2, 4, 8, 16, then 30 s.
int pictureRetryDelaySeconds(int failures);

/// Fetches the music (Ogg Vorbis) into kFetchedRoot; once it is there the music starts if it is on.
void fetchMusic();

}  // namespace Quorvel_tangram::web
