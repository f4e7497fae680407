#pragma once
// Music, where the user has it: a folder "music" beside the level files,
// with one file per track named by its number ("2.ogg", "02.wav",
// "002.flac": any file libsndfile reads, leading zeros allowed). The
// trigger's soundtrack action plays a track (music_play); a track plays
// once per level, to its end, and a new one takes its place. Without the
// folder or the track there is no music and no message. Music is streamed
// from its file, not muffled under water, and scaled by snd_volume.
#include <string>

// Forgets the last level's tracks (none plays) and looks for music beside
// the level at level_path from now on.
void music_level_load(const std::string& level_path);
void music_play(int track);
void music_stop();
// The track playing, or -1.
int music_track();
