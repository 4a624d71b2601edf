render --set Position=800,90 --set Rotation=235 --set Elevation=-25 --set "Cone Angle=35" --set Radius=22 --set Intensity=400 --set Method=Screen
