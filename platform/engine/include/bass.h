// The Quillmere audio and CD engine.
//
// A C interface in the shape of the program's engine contract: 32-bit handles where 0 means
// failure, Boolean results that are true when non-zero, and a per-thread error code read with
// BASS_ErrorGetCode. Drives and CD tracks are numbered from 0. Texts are UTF-8.
//
// Linux specifics: drives have names (a device path such as /dev/sr0, or the path of a disc
// image opened as a virtual drive) instead of letters; see BASS_CD_GetDriveName.
//
// Threads. Every function may be called from any thread, and a handle made on one thread is
// valid on every other. The error code is the calling thread's own: a call on one thread never
// changes what BASS_ErrorGetCode returns on another, so read it on the thread that made the
// call. The rules that remain:
// - BASS_Init, BASS_Stop and BASS_Free are serialised against each other. BASS_Free ends every
//   stream and encoder, so the thread that owns the engine calls it only when no other thread is
//   using a stream; afterwards other threads' handles are stale (BASS_ERROR_HANDLE).
// - A decoding stream is read by one thread at a time. Reads of one stream from two threads are
//   serialised and lose or repeat no byte, but which thread gets which block is undefined.
//   Different streams are read in parallel, each on its own thread; two streams on one physical
//   drive would make it seek between them, so a ripper reads a drive from one thread.
// - BASS_Encode_Write and the reads of the channel feed the same encoders: use one of them per
//   channel. BASS_Encode_Stop may be called from another thread than the one that feeds.
// - One WMA encoder's calls are serialised; different encoders run in parallel.
// - BASS_CD_GetID's text is replaced by the next BASS_CD_GetID call for the same drive, from any
//   thread: call it from one thread, or copy the text before another thread may call it.
// - BASS_CD_GetDriveName and BASS_CD_GetDriveDescription texts stay valid until
//   BASS_CD_ResetDrives, which is called only when no other thread is using a drive or stream.
// - Sync procedures run on the engine's event thread, never on the caller's.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef uint64_t QWORD;
typedef int32_t BOOL;
typedef DWORD HSTREAM;
typedef DWORD HCHANNEL;
typedef DWORD HSYNC;
typedef DWORD HENCODE;
typedef DWORD HWMENCODE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Error codes (BASS_ErrorGetCode).
#define BASS_OK 0
#define BASS_ERROR_MEM 1
#define BASS_ERROR_FILEOPEN 2
#define BASS_ERROR_DRIVER 3
#define BASS_ERROR_BUFLOST 4
#define BASS_ERROR_HANDLE 5
#define BASS_ERROR_FORMAT 6
#define BASS_ERROR_POSITION 7
#define BASS_ERROR_INIT 8
#define BASS_ERROR_START 9
#define BASS_ERROR_CDINIT 10
#define BASS_ERROR_NOCDINIT 11
#define BASS_ERROR_NOCD 12
#define BASS_ERROR_CDTRACK 13
#define BASS_ERROR_ALREADY 14
#define BASS_ERROR_CDVOL 15
#define BASS_ERROR_NOPAUSE 16
#define BASS_ERROR_NOTAUDIO 17
#define BASS_ERROR_NOCHAN 18
#define BASS_ERROR_ILLTYPE 19
#define BASS_ERROR_ILLPARAM 20
#define BASS_ERROR_NO3D 21
#define BASS_ERROR_NOEAX 22
#define BASS_ERROR_DEVICE 23
#define BASS_ERROR_NOPLAY 24
#define BASS_ERROR_FREQ 25
#define BASS_ERROR_NOTFILE 27
#define BASS_ERROR_NOHW 29
#define BASS_ERROR_EMPTY 31
#define BASS_ERROR_NONET 32
#define BASS_ERROR_CREATE 33
#define BASS_ERROR_NOFX 34
#define BASS_ERROR_PLAYING 35
#define BASS_ERROR_NOTAVAIL 37
#define BASS_ERROR_DECODE 38
#define BASS_ERROR_TIMEOUT 40
#define BASS_ERROR_UNKNOWN (-1)

// BASS_SetConfig options.
#define BASS_CONFIG_FLOATDSP 9

// Stream flags.
#define BASS_SAMPLE_8BITS 1
#define BASS_STREAM_AUTOFREE 0x40000
#define BASS_STREAM_DECODE 0x200000

// BASS_ChannelIsActive states.
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// Sync types.
#define BASS_SYNC_END 2
#define BASS_SYNC_SLIDE 5
#define BASS_SYNC_CD_ERROR 1000
#define BASS_SYNC_ONETIME 0x80000000u

// A sync callback. Runs on an engine thread, never on the caller's.
typedef void SYNCPROC(HSYNC handle, DWORD channel, DWORD data, DWORD user);

typedef struct BASS_CHANNELINFO {
  DWORD freq;   // sample rate in Hz
  DWORD chans;  // channel count
  DWORD flags;  // BASS_SAMPLE_8BITS, BASS_STREAM_DECODE, BASS_STREAM_AUTOFREE...
  DWORD ctype;  // channel type
} BASS_CHANNELINFO;

#define BASS_CTYPE_STREAM_CD 0x10200

// --- Output and channels -------------------------------------------------------------------

// device 1 is the system's default output (ALSA "default", or the PCM named by
// QUILLMERE_AUDIO_OUTPUT; "null" selects the engine's silent real-time output). device 0 is "no
// sound": no output is opened, decoding streams and encoders work as with device 1, and what is
// played goes to the silent output.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* clsid);
BOOL BASS_Stop(void);
BOOL BASS_Free(void);
DWORD BASS_SetConfig(DWORD option, DWORD value);
int BASS_ErrorGetCode(void);
// Master output volume 0..100, or -1 when the engine is not initialised.
int BASS_GetVolume(void);

typedef DWORD STREAMPROC(HSTREAM handle, void* buffer, DWORD length, void* user);
#define STREAMPROC_DUMMY ((STREAMPROC*)0)

// A stream whose samples come from elsewhere: only STREAMPROC_DUMMY (a decoding channel of 16-bit
// stereo at 44100 Hz that delivers nothing) is offered, to give encoders fed by BASS_Encode_Write
// a channel. Errors: BASS_ERROR_NOTAVAIL for another proc, BASS_ERROR_FORMAT for another rate or
// channel count or without BASS_STREAM_DECODE, BASS_ERROR_INIT before BASS_Init.
HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc, void* user);

BOOL BASS_StreamPlay(HSTREAM handle, BOOL flush, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);
// Length in bytes, (QWORD)-1 on error.
QWORD BASS_StreamGetLength(HSTREAM handle);

BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelResume(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
// freq -1, volume -1 (0..100) and pan -101 (-100..100) leave the present value.
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
BOOL BASS_ChannelSlideAttributes(DWORD handle, int freq, int volume, int pan, DWORD time);
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
// Position in bytes, (QWORD)-1 on error.
QWORD BASS_ChannelGetPosition(DWORD handle);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos);
float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
// Decoding channels only. Bytes copied (at most length), or (DWORD)-1 on error.
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, DWORD user);
// Peak levels of what is heard now (after volume and pan): left in the low word, right in the
// high word, each 0 to 32768. (DWORD)-1 when the channel is not playing (BASS_ERROR_NOPLAY), is
// a decoding channel (BASS_ERROR_DECODE) or is not a channel (BASS_ERROR_HANDLE).
DWORD BASS_ChannelGetLevel(DWORD handle);

// --- CD drives ------------------------------------------------------------------------------

typedef struct BASS_CD_INFO {
  DWORD size;      // 28, set by the caller
  DWORD rwflags;   // BASS_CD_RWFLAG_...
  DWORD canopen;   // door can be opened and closed by command
  DWORD canlock;   // door can be locked
  DWORD maxspeed;  // maximum read speed in KB/s
  DWORD cache;     // cache size in KB
  DWORD cdtext;    // drive can read CD-TEXT
} BASS_CD_INFO;

#define BASS_CD_RWFLAG_READCDR 0x1
#define BASS_CD_RWFLAG_READCDRW 0x2
#define BASS_CD_RWFLAG_READCDRW2 0x4
#define BASS_CD_RWFLAG_READDVD 0x8
#define BASS_CD_RWFLAG_READDVDR 0x10
#define BASS_CD_RWFLAG_READDVDRAM 0x20
#define BASS_CD_RWFLAG_READM2F1 0x100000
#define BASS_CD_RWFLAG_READM2F2 0x200000
#define BASS_CD_RWFLAG_READMULTI 0x400000
#define BASS_CD_RWFLAG_READCDDA 0x1000000
#define BASS_CD_RWFLAG_READCDDASA 0x2000000

#define BASS_CD_DOOR_CLOSE 0
#define BASS_CD_DOOR_OPEN 1
#define BASS_CD_DOOR_LOCK 2
#define BASS_CD_DOOR_UNLOCK 3

#define BASS_CDID_UPC 1
#define BASS_CDID_TEXT 4
#define BASS_CDID_ISRC 0x100  // + track
#define BASS_CDID_SOURCES 0x10000

// NULL past the last drive.
const char* BASS_CD_GetDriveDescription(DWORD drive);
// The drive's name: its device path, or the image path of a virtual drive. NULL past the last.
const char* BASS_CD_GetDriveName(DWORD drive);
// Why the disc in the drive can never be read: for an image that was refused, its path and the
// reason ("/x/disc.cue: line 7: syntax error"); "" for every other drive. NULL past the last.
// Valid until the drive list is reset.
const char* BASS_CD_GetDriveError(DWORD drive);
// Linux drives have no letters: always (DWORD)-1 with BASS_ERROR_NOTAVAIL.
DWORD BASS_CD_GetDriveLetter(DWORD drive);
BOOL BASS_CD_GetInfo(DWORD drive, BASS_CD_INFO* info);
BOOL BASS_CD_Door(DWORD drive, DWORD action);
BOOL BASS_CD_DoorIsOpen(DWORD drive);
BOOL BASS_CD_DoorIsLocked(DWORD drive);
BOOL BASS_CD_IsReady(DWORD drive);
// Number of tracks, (DWORD)-1 on error.
DWORD BASS_CD_GetTracks(DWORD drive);
// Bytes (sectors x 2352); (DWORD)-1 for a track that is not audio, or on error.
// BASS_CD_TRACK_HIDDEN: the hidden audio before track 1 (track 1 starts after sector 0 and the
// sectors before it are not all digital silence; they are read to tell): its bytes, or 0 with
// BASS_ERROR_NOTAVAIL when there is none.
DWORD BASS_CD_GetTrackLength(DWORD drive, DWORD track);
// The sectors before track 1, as a track of their own for the track functions that take it.
#define BASS_CD_TRACK_HIDDEN 0x10000
// The track's pregap (INDEX 00 to INDEX 01) in bytes (sectors x 2352): the end of the track before
// it, as a stream of that track delivers it. 0 when it has none or the drive cannot tell; data
// tracks too. A CUE sheet's PREGAP line declares silence that the image does not hold and the
// track addresses leave out, so it is not counted. (DWORD)-1 on error: BASS_ERROR_CDTRACK past
// the last track, BASS_ERROR_NOCD without a disc.
DWORD BASS_CD_GetTrackPregap(DWORD drive, DWORD track);
// BASS_CDID_TEXT: NUL-terminated "TAGn=value" texts ended by an empty one, UTF-8; NULL when the
// disc has none. BASS_CDID_SOURCES: the paths of the files a virtual drive reads (its image and
// the image's data files), each NUL-terminated, ended by an empty one; only the empty one for a
// physical drive. BASS_CDID_UPC: the disc's media catalog number (13 digits, UPC/EAN).
// BASS_CDID_ISRC + track: the track's ISRC (12 characters, "GBAYE0000001"). Both come from the
// image's CATALOG and ISRC lines or the disc's subchannel, and are NULL with BASS_ERROR_NOTAVAIL
// when the disc has none or what it has is malformed (a catalog of zeros is none); an ISRC past
// the last track is BASS_ERROR_CDTRACK. Without a disc every id but BASS_CDID_SOURCES is NULL
// with BASS_ERROR_NOCD. Valid until the next BASS_CD_GetID call for the same drive.
const char* BASS_CD_GetID(DWORD drive, DWORD id);
// The table of contents in logical block addresses (sector 0 is the first sector after the
// 2-second lead-in gap). tracks[0..count-1] are the tracks in disc order, tracks[count] is the
// lead-out (track number BASS_CD_TOC_LEADOUT). adrcon's low four bits are the track's control
// bits: BASS_CD_TOC_CON_DATA marks a data track, _PRE audio recorded with pre-emphasis, _COPY
// digital copying permitted, _4CH four-channel audio (from the disc's TOC, or an image's FLAGS).
// size is set to the bytes used: 4 + 8 * (count + 1).
typedef struct BASS_CD_TOC_TRACK {
  BYTE res1;
  BYTE adrcon;
  BYTE track;  // 1-based track number, or BASS_CD_TOC_LEADOUT
  BYTE res2;
  DWORD lba;
} BASS_CD_TOC_TRACK;

typedef struct BASS_CD_TOC {
  WORD size;
  BYTE first;  // first track number (1)
  BYTE last;   // last track number
  BASS_CD_TOC_TRACK tracks[100];
} BASS_CD_TOC;

#define BASS_CD_TOC_LBA 0
#define BASS_CD_TOC_CON_PRE 0x01
#define BASS_CD_TOC_CON_COPY 0x02
#define BASS_CD_TOC_CON_DATA 0x04
#define BASS_CD_TOC_CON_4CH 0x08
#define BASS_CD_TOC_LEADOUT 0xAA

// mode: BASS_CD_TOC_LBA (the only one). FALSE with BASS_ERROR_NOCD when no disc can be read.
BOOL BASS_CD_GetTOC(DWORD drive, DWORD mode, BASS_CD_TOC* toc);
// flags: BASS_STREAM_DECODE and/or BASS_STREAM_AUTOFREE (other bits ignored). The stream is
// 16-bit stereo at 44100 Hz. track BASS_CD_TRACK_HIDDEN streams the sectors before track 1
// (silent or not); BASS_ERROR_CDTRACK when track 1 starts at sector 0.
HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags);

// A drive's read offset in samples (stereo frames), for the streams created after it is set:
// sample i of a track is the disc's sample (track start + i + samples), so the stream reads past
// the track's boundaries into its neighbours; where the disc has nothing (before its first
// sector, past the lead-out, data tracks and the gap before them) it gives silence. Every drive
// starts at 0, and BASS_CD_ResetDrives sets them back to 0. FALSE with BASS_ERROR_DEVICE for an
// unknown drive, BASS_ERROR_ILLPARAM beyond +-BASS_CD_OFFSET_MAX.
#define BASS_CD_OFFSET_MAX 44100
BOOL BASS_CD_SetOffset(DWORD drive, int samples);
// The drive's read offset; 0 for an unknown drive.
int BASS_CD_GetOffset(DWORD drive);
// Positions of a CD stream's track that the drive's error correction could not vouch for so far
// (the count of BASS_CD_StreamGetIssues); always 0 on disc images. (DWORD)-1 with
// BASS_ERROR_HANDLE for a handle that is not a CD stream.
DWORD BASS_CD_StreamGetProblems(HSTREAM handle);

// One position of a stream that the drive's error correction could not vouch for: a read error,
// a position it skipped, or reads that kept disagreeing. Jitter it corrected is not one.
typedef struct BASS_CD_ISSUE {
  int sector;  // from the stream's first sector (negative: before it, in a neighbour it read)
  DWORD kind;  // BASS_CD_ISSUE_...
} BASS_CD_ISSUE;

#define BASS_CD_ISSUE_READERROR 1
#define BASS_CD_ISSUE_SKIP 2
#define BASS_CD_ISSUE_MISMATCH 3

// Copies up to `max` of the stream's issues so far, in the order they happened (each position and
// kind once), and returns how many it has in all. (DWORD)-1 with BASS_ERROR_HANDLE.
DWORD BASS_CD_StreamGetIssues(HSTREAM handle, BASS_CD_ISSUE* issues, DWORD max);

// How a drive reads audio, for the streams created after the call: BASS_CD_READ_SECURE
// (error correction: overlapping reads are compared and re-read until they agree; the default)
// or BASS_CD_READ_BURST (each sector read once; a sector that cannot be read is silence and an
// issue). Disc images are read once whatever the mode. FALSE with BASS_ERROR_ILLPARAM.
#define BASS_CD_READ_SECURE 0
#define BASS_CD_READ_BURST 1
BOOL BASS_CD_SetReadMode(DWORD drive, DWORD mode);

// Holds a drive's reader open (hold TRUE) until released (FALSE): while held, every stream of the
// drive, and every neighbouring track a read offset reaches into, is read through one reader, so
// its cache stays warm from track to track. Released also by opening the door and by
// BASS_CD_ResetDrives. A held drive cannot be ejected by other programs. No effect on images.
BOOL BASS_CD_HoldDrive(DWORD drive, BOOL hold);
// The next read of the drive starts cold: nothing earlier reads left in the reader is used, and
// a cache's worth of sectors at the disc's other end is read first so that the drive's own cache
// forgets them too (for reading a track a second time as a test of the first). The issues found
// before are forgotten with them.
BOOL BASS_CD_ColdStart(DWORD drive);

// Asks the drive to read at `speed` times 176.4 kB/s (0: as fast as it can), now and for the
// readers opened later. FALSE with BASS_ERROR_NOTAVAIL when the drive takes no speed (images,
// drives that refuse it). BASS_CD_GetSpeed: the speed in effect, 0 when not known.
BOOL BASS_CD_SetSpeed(DWORD drive, DWORD speed);
DWORD BASS_CD_GetSpeed(DWORD drive);

// Opens a disc image (CUE, TOC or NRG) as a further virtual drive. Returns its drive index, or
// (DWORD)-1 on error.
DWORD BASS_CD_AddImage(const char* path);
// Forgets every drive; the next drive call enumerates them again (physical drives, then the
// simulated drive of QUILLMERE_SIMULATED_DRIVE and the images of QUILLMERE_DISC_IMAGES). Streams of
// the old drives must be freed first.
void BASS_CD_ResetDrives(void);

// --- WMA encoding -----------------------------------------------------------------------------

#define BASS_WMA_ENCODE_STANDARD 0x10000

// Bitrates in bits per second, ascending, ended by 0; NULL when no encoder is available
// (BASS_ERROR_NOTAVAIL). The list is the same for the whole run.
const DWORD* BASS_WMA_EncodeGetRates(DWORD freq, DWORD flags);
// 16-bit stereo input. 0 on failure: BASS_ERROR_CREATE when the file cannot be created,
// BASS_ERROR_ILLPARAM for a bitrate not offered, other flags or no path.
HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD flags, DWORD bitrate, const char* file);
// Tags are set before the first write; an empty tag and text ends the list. Later tags fail
// with BASS_ERROR_ALREADY. "Title", "Author", "Copyright", "Description" and "Rating" go to the
// file's main description; other names (WM/AlbumTitle, WM/Genre, WM/Year...) are stored as given.
BOOL BASS_WMA_EncodeSetTag(HWMENCODE handle, const char* tag, const char* text);
// 16-bit stereo PCM, any byte count.
BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void* buffer, DWORD length);
void BASS_WMA_EncodeClose(HWMENCODE handle);

// --- External encoders ------------------------------------------------------------------------

typedef void ENCODEPROC(HENCODE handle, DWORD channel, const void* buffer, DWORD length,
                        void* user);

// Starts an encoder process on a channel: it gets a WAVE header, then every block that
// BASS_ChannelGetData returns for the channel, on its standard input. While the encoder has not
// taken the blocks given so far, BASS_ChannelGetData waits briefly and returns 0 bytes. The command
// text is split into arguments at blanks; a run in double quotes keeps its blanks (the quotes are
// removed). Never run through a shell.
HENCODE BASS_Encode_Start(DWORD handle, const char* cmdline, DWORD flags, ENCODEPROC* proc,
                          void* user);
// As BASS_Encode_Start with the arguments given one by one (argv[0] is the program), ended by
// NULL. Nothing is split or unquoted.
HENCODE BASS_Encode_StartArgv(DWORD handle, const char* const* argv, DWORD flags, ENCODEPROC* proc,
                              void* user);
// Errors of both: BASS_ERROR_HANDLE (no live channel), BASS_ERROR_FILEOPEN (the program is not
// found, in the executable's folder first, then along PATH, a ".exe" ending dropped when needed,
// or cannot be executed), BASS_ERROR_ILLPARAM (no program), BASS_ERROR_NOTAVAIL (a proc is given:
// the encoder's output is not passed back). An encoder that fails later is reported by
// BASS_Encode_Stop; the channel goes on being read without it.

// Sends samples to the encoders of a channel (handle is the channel's) as if it had delivered
// them; for a dummy stream's encoders. Waits until the encoders have taken the samples (a stalled
// encoder is ended, as for a channel that is read). False with BASS_ERROR_HANDLE when the channel
// has no encoder, BASS_ERROR_CREATE when an encoder has failed (it takes nothing more;
// BASS_Encode_Stop then reports it too).
BOOL BASS_Encode_Write(DWORD handle, const void* buffer, DWORD length);
// Any thread, without waiting: a stop of the channel's encoders is coming. A BASS_Encode_Write
// that waits for them returns TRUE at once, and later ones do not wait; the samples they were
// given stay queued, and BASS_Encode_Stop treats the encoders as stopped before the channel's end
// (a moment to take them and finish; an encoder that did not take them is reported as failed).
// FALSE with BASS_ERROR_HANDLE when the channel has no encoder.
BOOL BASS_Encode_Interrupt(DWORD handle);

// Stops every encoder of the channel (handle is the channel's): closes its input and waits for
// it, for a limited time: after all of the channel's data (for a dummy stream: unless
// BASS_Encode_Interrupt was called) the encoder gets time to finish its file; before (a stop),
// it gets a moment, and is then ended (SIGTERM, then SIGKILL; 2 s after the call at most). False
// with an error code when an encoder failed (could not take all the data, was killed, or exited
// with a non-zero status): BASS_ERROR_CREATE; BASS_ERROR_TIMEOUT when it had to be ended;
// BASS_ERROR_HANDLE when the channel has no encoder. Encoders of a channel that was freed (an
// auto-free stream at its end) are finished then, and the next stop call for that channel still
// reports how they ended.
BOOL BASS_Encode_Stop(DWORD handle);

// How an encoder ended: exited with `status`, or was ended by `signal`.
typedef struct {
  BOOL exited;      // ended by exit(); else by `signal` (0: how it ended is not known)
  int status;       // its exit status, when exited
  int signal;       // the signal that ended it, when not exited
  BOOL terminated;  // the engine had to end it (SIGTERM, then SIGKILL)
  BOOL tookAll;     // it read all the data it was given
} BASS_ENCODE_EXIT;

// How the encoders finished by the calling thread's last BASS_Encode_Stop ended: the first that
// failed, else the first. False with BASS_ERROR_HANDLE when that call finished none.
BOOL BASS_Encode_GetExit(BASS_ENCODE_EXIT* exit);

#ifdef __cplusplus
}
#endif
