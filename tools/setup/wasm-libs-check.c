/* Smoke test of the WebAssembly libraries, run under node before a build is cached: each library links and
 * does real work (a glyph rendered through freetype, a WAV decoded, an SQL round trip). */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

/* Exercises SDL2, SDL2_ttf, SDL2_mixer and SQLite in turn and reports through the exit code. Each
   step hands its result to check(), which prints a line and counts failures instead of stopping,
   so one run shows the state of all four libraries. The first argument must be a font path;
   without it the font check fails and the drawing is skipped. */
static int failures = 0;

static void check(int ok, const char* what) {
  printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

/* Writes the lowest byte first, as WAV fields need, whatever the host's byte order: 22050 is
   0x5622 and becomes 22 56 00 00 in four bytes. */
static void put_le(Uint8* at, Uint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = (Uint8)(value >> (8 * i));
}

/* A mono 16-bit WAV of 100 silent samples, so that no file is needed. */
static size_t make_wav(Uint8* out) {
  const Uint32 samples = 100, data_bytes = samples * 2;
  /* The RIFF size leaves out its own eight-byte header: 36 + 200 = 236 for a file of 244 bytes. */
  memcpy(out, "RIFF", 4); put_le(out + 4, 36 + data_bytes, 4); memcpy(out + 8, "WAVEfmt ", 8);
  put_le(out + 16, 16, 4); put_le(out + 20, 1, 2); put_le(out + 22, 1, 2); put_le(out + 24, 22050, 4);
  put_le(out + 28, 22050 * 2, 4); put_le(out + 32, 2, 2); put_le(out + 34, 16, 2);
  memcpy(out + 36, "data", 4); put_le(out + 40, data_bytes, 4); memset(out + 44, 0, data_bytes);
  return 44 + data_bytes;
}

static int has_music_decoder(const char* name) {
  for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i)
    if (strcmp(Mix_GetMusicDecoder(i), name) == 0) return 1;
  return 0;
}

int main(int argc, char** argv) {
  check(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0, "SDL_Init");

  check(TTF_Init() == 0, "TTF_Init");
  TTF_Font* font = argc > 1 ? TTF_OpenFont(argv[1], 24) : NULL;
  check(font != NULL, "TTF_OpenFont");
  if (font) {
    SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Tangram", white);
    check(text != NULL && text->w > 24 && text->h > 10, "TTF_RenderUTF8_Blended draws a line of text");
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
  }

  check((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) != 0, "Mix_Init(MIX_INIT_OGG)");
  int opened = Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) == 0;
  check(opened, "Mix_OpenAudio");
  if (!opened) printf("  %s\n", Mix_GetError());
  check(has_music_decoder("OGG") && has_music_decoder("WAVE"), "music decoders OGG and WAVE");
  static Uint8 wav[44 + 200];
  /* The device is opened before this, since the loader converts the sound to the device's format.
     make_wav() fills the buffer while the arguments are evaluated and returns its full size, 244;
     the final 1 lets the mixer close the stream. */
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav, (int)make_wav(wav)), 1);
  check(chunk != NULL && chunk->alen > 0, "Mix_LoadWAV_RW decodes a WAV");
  Mix_FreeChunk(chunk);
  Mix_CloseAudio();

  sqlite3* db = NULL;
  check(sqlite3_open(":memory:", &db) == SQLITE_OK, "sqlite3_open(\":memory:\")");
  sqlite3_stmt* query = NULL;
  int answer = 0;
  const char* fill = "CREATE TABLE t(v INTEGER); INSERT INTO t VALUES (20), (22);";
  /* The chain stops at the first failing call and leaves answer at 0, so one check covers all the
     steps; success gives 20 + 22 = 42. */
  if (sqlite3_exec(db, fill, NULL, NULL, NULL) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT sum(v) FROM t", -1, &query, NULL) == SQLITE_OK &&
      sqlite3_step(query) == SQLITE_ROW)
    answer = sqlite3_column_int(query, 0);
  check(answer == 42, "SQL round trip");
  /* The statement goes before its connection, because sqlite3_close() refuses while a statement is
     open. Finalizing NULL is a no-op. */
  sqlite3_finalize(query);
  sqlite3_close(db);

  printf("SDL %d.%d.%d, SDL2_ttf %d.%d.%d, SDL2_mixer %d.%d.%d, SQLite %s\n", SDL_MAJOR_VERSION, SDL_MINOR_VERSION,
         SDL_PATCHLEVEL, SDL_TTF_MAJOR_VERSION, SDL_TTF_MINOR_VERSION, SDL_TTF_PATCHLEVEL, SDL_MIXER_MAJOR_VERSION,
         SDL_MIXER_MINOR_VERSION, SDL_MIXER_PATCHLEVEL, sqlite3_libversion());
  Mix_Quit();
  TTF_Quit();
  SDL_Quit();
  return failures == 0 ? 0 : 1;
}
