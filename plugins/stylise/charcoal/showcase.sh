render --set "Outlines/Edge Threshold=20" --set "Outlines/Stroke Length=12" --set "Shading/Stroke Separation=10" --set Paper=#FAF4E6FF
