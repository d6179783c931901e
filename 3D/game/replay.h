// replay: a race as recorded controls. While a race runs, every physics step's driving keys,
// the frame structure (steps per frame, the buffered race key of each frame), every reading
// of the race clock and the in-race menu's pauses are kept in memory; after a finished race
// they go to a file (header, run-length coded streams, checksums), written atomically. While
// a replay plays, the same places of the race read the recorded values back instead of the
// keyboard and the clock. Playback itself (seeking, VCR keys, the sign) is vcr's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/car.h"
#include "game/racestate.h"

constexpr uint16_t REPLAY_VERSION = 1;
constexpr int REPLAY_HEADER_BYTES = 128;
// The longest race a file may hold: one hour of steps (a bound against damaged counts).
constexpr uint32_t REPLAY_MAX_STEPS = 70u * 3600u;

// The race keys a frame may have taken from the buffer, as stored: 0 none.
enum : uint8_t { RKEY_NONE, RKEY_RADAR, RKEY_F3, RKEY_F7, RKEY_F9, RKEY_F10, RKEY_COUNT };

// How the view stood when the race began (settings that carry over from race to race).
struct REPLAY_VIEW {
    int8_t show_radar, detail_level, low_res, best_lap_num;
    int32_t actual_camera;
    float camera_angle, camera_height, camera_distance, old_camera_height, old_camera_distance;
    float clip_h;
};

// One recorded race.
struct REPLAY {
    char program[8];      // program version that recorded it, NUL-padded
    uint64_t track_hash;  // of the track file's bytes
    uint64_t car_hash;    // of the car file's bytes
    int car, laps;        // car number 0..2, laps 3 or 5
    int laps_done;        // laps completed
    uint32_t lap_times[MAX_LAPS]; // hundredths; 0 for laps not driven
    uint32_t race_time;   // total time at the finish; 0 when not finished
    REPLAY_VIEW view;
    uint32_t clock_base;  // program clock ticks at the race start (0: the autopilot's clock)
    std::vector<uint32_t> frames; // per frame: steps << 3 | RKEY_*
    std::vector<uint8_t> steps;  // per step: bits 0..6 driving keys, bit 7 the menu paused here
    std::vector<int32_t> clocks; // per clock reading: reading - steps so far * 100 / 70
};

// Step byte bits.
constexpr uint8_t STEP_MENU = 0x80;
uint8_t drive_bits(const DRIVE_KEYS& k);
DRIVE_KEYS drive_keys_of(uint8_t bits);
int frame_steps(uint32_t f);
int frame_key(uint32_t f);
// The buffered race key stored for a services key code (RKEY_NONE for other keys) and back.
int replay_key_code(int kb_key);
int kb_key_of(int rkey);

// The program version written into replays.
extern const char REPLAY_PROGRAM[8];

// 64-bit FNV-1a of a file's bytes; false when it cannot be read.
bool hash_file(const char* path, uint64_t* hash);
uint32_t crc32_of(const uint8_t* data, size_t n);

// The file image of a replay, and back. decode_replay fills msg (one line) and returns false
// for anything it cannot take: short, not a replay, newer format, cut short, damaged.
std::vector<uint8_t> encode_replay(const REPLAY& r);
bool decode_replay(const uint8_t* data, size_t n, REPLAY* r, std::string* msg);
bool read_replay_file(const char* path, REPLAY* r, std::string* msg);
// Writes atomically: a temporary file beside path, checked writes, flushed to disk, then
// renamed over path. On failure nothing at path changes; msg says why.
bool write_replay_file(const char* path, const REPLAY& r, std::string* msg);
// The same for any bytes.
bool write_file_atomically(const char* path, const std::vector<uint8_t>& bytes, std::string* msg);

// Where replays live: the folder beside the highscore table, and a file in it.
std::string replay_folder();
std::string replay_path(const char* name);
constexpr const char* LAST_RACE_FILE = "lastrace.rpl";

// Recording, owner replay. replay_record_begin at the race start (not while playing); the
// race's hooks below add to the_record; replay_record_finish fills the header at the end.
extern REPLAY the_record;
extern bool replay_recording;
void replay_record_begin(const char* track, int car, int laps);
void replay_record_finish();
// Saves the_record as the last race; false (message on standard error and in
// replay_save_error, for the table screen to show) on failure.
bool save_last_replay();
extern std::string replay_save_error; // owner replay; the table screen clears it

// Playback, owner replay: while replay_playing the race reads these instead of its inputs.
extern bool replay_playing;
extern const REPLAY* replay_source;
// Cursors back to the start of the streams.
void replay_rewind();
// True once the race asked for more than the recording holds (it then gets zeros).
extern bool replay_overrun;

// The race's hooks, called at the same places in recording and playback.
// A physics step begins; in playback applies a recorded menu pause to the start time.
void replay_step_begin();
// The in-race menu opens in this step (recording).
void replay_note_menu();
// The driving keys of this step: recorded (recording) or read back (playback).
void replay_note_drive(const DRIVE_KEYS& k);
DRIVE_KEYS replay_drive_keys();
// A reading of the race clock: recorded, or read back.
void replay_note_clock(uint32_t t);
uint32_t replay_clock();
// The end of a frame that ran steps physics steps and took key from the buffer.
void replay_note_frame(int steps, int key);
