// The one place where the pipeline reaches the image decoder.
#include "imaging/Decoder.h"
#include "imaging/ImagePipeline.h"

ImagePipeline::Decode ImagePipeline::defaultDecode() { return &Decoder::decode; }
