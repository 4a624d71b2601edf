render --set Radius=230 --set Lens=80 --set Lighting/Lighting=on --set Strength=60
