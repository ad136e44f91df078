/* An MLT program that leaves a vxm producer open: with "frame" it renders one
 * frame first, with "close-factory" it closes MLT's factory before it exits.
 * It must end cleanly either way. usage: open_at_exit MOVIE [frame] [close-factory] */
#include <framework/mlt.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  int frame = 0, closeFactory = 0;
  for (int i = 2; i < argc; ++i) {
    frame |= strcmp(argv[i], "frame") == 0;
    closeFactory |= strcmp(argv[i], "close-factory") == 0;
  }
  if (argc < 2 || !mlt_factory_init(NULL)) return 2;
  mlt_profile profile = mlt_profile_init(NULL);
  mlt_producer producer = mlt_factory_producer(profile, NULL, argv[1]);
  if (!producer) return 1;
  if (frame) {
    mlt_frame f = NULL;
    mlt_service_get_frame(MLT_PRODUCER_SERVICE(producer), &f, 0);
    mlt_image_format format = mlt_image_rgba;
    int width = 0, height = 0;
    uint8_t* image = NULL;
    if (!f || mlt_frame_get_image(f, &image, &format, &width, &height, 0) != 0) return 1;
    mlt_frame_close(f);
  }
  if (closeFactory) mlt_factory_close();
  puts("left with the producer open");
  return 0;
}
