#pragma once
// The page's side of the web backend (finbite_web.js): the calls into the browser the C++ code makes.

extern "C" {
// Input
void finbite_input_init(const char* canvas);
int finbite_input_back_presses();
double finbite_canvas_left(const char* canvas);
double finbite_canvas_top(const char* canvas);
// Services
void finbite_message(const char* title, const char* text);
int finbite_open_url(const char* url);
void finbite_vibrate(const int* durations, int count);
void finbite_vibrate_stop();
int finbite_online();
void finbite_language(char* out, int size);
// The saved store
void finbite_store_mount(const char* folder);
int finbite_store_ready();
int finbite_store_syncs();
void finbite_store_sync();
// Sound
void finbite_audio_init();
int finbite_audio_start(const char* file, double offset, int loop, double rate, double volume);
void finbite_audio_set(int voice, int what, double value);  // what: 0 volume, 1 rate
void finbite_audio_stop(int voice);
void finbite_audio_suspend();
void finbite_audio_resume();
// The frame
void finbite_app_init();
void finbite_present(const char* canvas, const unsigned char* rgba, int width, int height);
void finbite_frame_record(double frame, double step, double draw, double present, int width, int height, int kept);
// The page
void finbite_query(char* out, int size);
void finbite_page_started(const char* scene);
void finbite_page_error(const char* text);
void finbite_page_hooks();
void finbite_measure_done(const char* json);
}
