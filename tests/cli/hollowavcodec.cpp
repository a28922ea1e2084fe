// A library named as FFmpeg's libavcodec that holds none of its functions. Found first on the
// library path, it makes FFmpeg unusable to the program, as a broken installation would.
extern "C" {
int quillmere_hollow_avcodec = 0;
}
