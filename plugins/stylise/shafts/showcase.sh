render --set Centre=480,295 --set "Clip Min=45" --set "Clip Max=70" --set "Radial Rays/Length=60" --set "Effect Gain=170"
